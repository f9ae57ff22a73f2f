// The bar along the top of the window: logo, File and View menus, the theme toggle and the version card.
// Its own surface is the window's drag region: a press there moves the window, a double-click maximises.

import { useEffect, useState, type MouseEvent, type ReactNode } from "react";
import { Minus, Moon, Plus, Sun } from "lucide-react";
import { useI18n, type TextKey } from "../../i18n";
import type { EffectiveTheme, ThemeSetting } from "../../lib/appSettings";
import { getAppVersion, startDragging, toggleMaximize } from "../../bridge/host";
import { cn } from "../../lib/utils";
import logoUrl from "../../assets/logo.png";
import { steppedZoom, toggledTheme, versionCardDetail } from "./topbarRules";

export interface TopBarProps {
  workspaceOpen: boolean;
  workspaceName: string | null;
  pageCount: number;
  sidebarCollapsed: boolean;
  zoom: number;
  theme: ThemeSetting;
  effectiveTheme: EffectiveTheme;
  onOpenWorkspace: () => void;
  // An entry whose action the frame does not provide is shown disabled.
  onImportWorkspace?: () => void;
  onExportWorkspace?: () => void;
  onImportFile?: () => void;
  onOpenCloudBackups?: () => void;
  onOpenSettings?: () => void;
  onToggleSidebar: () => void;
  onZoom: (zoom: number) => void;
  onTheme: (theme: ThemeSetting) => void;
}

type MenuName = "file" | "view";

function reportHostFailure(reason: unknown) {
  console.error("window request failed", reason);
}

export function TopBar(props: TopBarProps) {
  const { t } = useI18n();
  const [openMenu, setOpenMenu] = useState<MenuName | null>(null);
  const [appVersion, setAppVersion] = useState("");

  useEffect(() => {
    let current = true;
    getAppVersion().then(
      (version) => {
        if (current) setAppVersion(version);
      },
      () => {
        // Without a version the card stays hidden.
      },
    );
    return () => {
      current = false;
    };
  }, []);

  // Only the bar's own surface moves the window; its controls keep their clicks.
  function onBarMouseDown(event: MouseEvent) {
    if (event.button !== 0 || event.target !== event.currentTarget || event.detail > 1) return;
    startDragging().catch(reportHostFailure);
  }

  function onBarDoubleClick(event: MouseEvent) {
    if (event.target !== event.currentTarget) return;
    toggleMaximize().catch(reportHostFailure);
  }

  function pick(action: (() => void) | undefined) {
    return () => {
      setOpenMenu(null);
      action?.();
    };
  }

  function menuButton(name: MenuName, label: TextKey) {
    return (
      <button
        type="button"
        className={cn("tb-ctl relative z-50", openMenu === name && "active")}
        data-menu={name}
        onClick={() => setOpenMenu((open) => (open === name ? null : name))}
        onPointerEnter={() => setOpenMenu((open) => (open !== null && open !== name ? name : open))}
      >
        {t(label)}
      </button>
    );
  }

  const themeTick = (theme: ThemeSetting) => (props.theme === theme ? "✓" : null);

  return (
    <div
      className="top-bar flex shrink-0 items-center gap-2 px-1 pt-1.5 pb-2 select-none"
      data-drag-region=""
      onMouseDown={onBarMouseDown}
      onDoubleClick={onBarDoubleClick}
    >
      <img
        src={logoUrl}
        className="tb-logo mr-1.5 ml-1 size-6 rounded-md"
        alt={t("topbar.appName")}
        title={t("topbar.appName")}
        draggable={false}
      />
      <div className="relative">
        {menuButton("file", "topbar.file")}
        {openMenu === "file" && (
          <TopBarMenu>
            <TopBarMenuItem onPick={pick(props.onOpenWorkspace)}>{t("topbar.openWorkspaceFolder")}</TopBarMenuItem>
            <TopBarMenuItem onPick={pick(props.onImportWorkspace)} disabled={props.onImportWorkspace === undefined}>
              {t("topbar.importWorkspace")}
            </TopBarMenuItem>
            <TopBarMenuItem
              onPick={pick(props.onExportWorkspace)}
              disabled={!props.workspaceOpen || props.onExportWorkspace === undefined}
            >
              {t("topbar.exportWorkspace")}
            </TopBarMenuItem>
            <MenuRule />
            <TopBarMenuItem onPick={pick(props.onOpenCloudBackups)} disabled={props.onOpenCloudBackups === undefined}>
              {t("topbar.cloudBackups")}
            </TopBarMenuItem>
            <MenuRule />
            <TopBarMenuItem
              onPick={pick(props.onImportFile)}
              disabled={!props.workspaceOpen || props.onImportFile === undefined}
            >
              {t("topbar.importFile")}
            </TopBarMenuItem>
            <MenuRule />
            <TopBarMenuItem onPick={pick(props.onOpenSettings)} disabled={props.onOpenSettings === undefined}>
              {t("topbar.settings")}
            </TopBarMenuItem>
          </TopBarMenu>
        )}
      </div>
      <div className="relative">
        {menuButton("view", "topbar.view")}
        {openMenu === "view" && (
          <TopBarMenu>
            <TopBarMenuItem onPick={pick(props.onToggleSidebar)}>
              {t(props.sidebarCollapsed ? "topbar.expandSidebar" : "topbar.collapseSidebar")}
            </TopBarMenuItem>
            <MenuRule />
            <div className="zoom-row flex items-center justify-between px-2 py-1 text-xs">
              <span className="text-muted-foreground">{t("topbar.zoom")}</span>
              <span className="flex items-center">
                <button
                  type="button"
                  className="zoom-out inline-flex size-6 items-center justify-center rounded-sm hover:bg-muted"
                  onClick={() => props.onZoom(steppedZoom(props.zoom, -1))}
                >
                  <Minus className="size-3.5" />
                </button>
                <span className="zoom-value w-9 text-center tabular-nums">{props.zoom}%</span>
                <button
                  type="button"
                  className="zoom-in inline-flex size-6 items-center justify-center rounded-sm hover:bg-muted"
                  onClick={() => props.onZoom(steppedZoom(props.zoom, 1))}
                >
                  <Plus className="size-3.5" />
                </button>
              </span>
            </div>
            <MenuRule />
            <TopBarMenuItem onPick={pick(() => props.onTheme("auto"))} extra={themeTick("auto")}>
              {t("topbar.themeAuto")}
            </TopBarMenuItem>
            <TopBarMenuItem onPick={pick(() => props.onTheme("light"))} extra={themeTick("light")}>
              {t("topbar.themeLight")}
            </TopBarMenuItem>
            <TopBarMenuItem onPick={pick(() => props.onTheme("dark"))} extra={themeTick("dark")}>
              {t("topbar.themeDark")}
            </TopBarMenuItem>
          </TopBarMenu>
        )}
      </div>
      <div className="flex-1 self-stretch" />
      <button
        type="button"
        className="tb-ctl theme-toggle inline-flex size-8 items-center justify-center !px-0"
        aria-label={t("topbar.toggleTheme")}
        title={t("topbar.lightDark")}
        onClick={() => props.onTheme(toggledTheme(props.effectiveTheme))}
      >
        {props.effectiveTheme === "dark" ? <Moon className="size-4" /> : <Sun className="size-4" />}
      </button>
      {appVersion !== "" && (
        <div className="version-card">
          <b>v{appVersion}</b>
          {versionCardDetail(props.workspaceName, props.pageCount, t)}
        </div>
      )}
      {openMenu !== null && <div className="menu-layer fixed inset-0 z-40" onClick={() => setOpenMenu(null)} />}
    </div>
  );
}

function TopBarMenu({ children }: { children: ReactNode }) {
  return (
    <div className="tb-menu absolute top-full left-0 z-50 mt-1 w-56 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md">
      {children}
    </div>
  );
}

function MenuRule() {
  return <div className="my-1 h-px bg-border" />;
}

export function TopBarMenuItem(props: {
  onPick: () => void;
  disabled?: boolean;
  extra?: ReactNode;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="tb-menu-item flex w-full items-center justify-between rounded-sm px-2 py-1.5 text-left text-xs hover:bg-muted disabled:pointer-events-none disabled:opacity-50"
      disabled={props.disabled}
      onClick={props.onPick}
    >
      <span>{props.children}</span>
      {props.extra !== undefined && props.extra !== null && <span>{props.extra}</span>}
    </button>
  );
}
