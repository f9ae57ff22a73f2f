// The list of recent workspaces under the workspace button, with the choice of another folder.

import type { CSSProperties } from "react";
import { Check, FolderOpen, Plus, X } from "lucide-react";
import { useI18n } from "../../i18n";
import type { RecentWorkspace } from "../../lib/workspaceStorage";
import { cn } from "../../lib/utils";
import { Button } from "../ui/button";
import type { SidebarWorkspaceActions } from "./sidebarProps";

export interface WorkspaceSwitcherProps {
  workspacePath: string | null;
  workspaces: RecentWorkspace[];
  actions: SidebarWorkspaceActions;
  onClose: () => void;
  style: CSSProperties;
}

export function WorkspaceSwitcher(props: WorkspaceSwitcherProps) {
  const { t } = useI18n();
  return (
    <>
      <div className="switcher-layer fixed inset-0 z-30" onClick={props.onClose} />
      <div
        className="switcher absolute top-11 left-2 z-40 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        style={props.style}
      >
        {props.workspaces.length === 0 && (
          <div className="px-2 py-1.5 text-xs text-muted-foreground">{t("sidebar.noRecentWorkspaces")}</div>
        )}
        {props.workspaces.map((entry) => {
          const current = entry.path === props.workspacePath;
          return (
            <div
              key={entry.path}
              className={cn(
                "switcher-row group flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 hover:bg-muted",
                current && "current",
              )}
              title={entry.path}
              onClick={() => {
                props.onClose();
                if (!current) props.actions.onSwitchWorkspace(entry.path);
              }}
            >
              {current ? (
                <Check className="size-3.5 shrink-0" />
              ) : (
                <FolderOpen className="size-3.5 shrink-0 text-muted-foreground" />
              )}
              <div className="min-w-0 flex-1">
                <div className="switcher-name truncate text-[13px]">{entry.name}</div>
                <div className="switcher-path truncate text-[10px] text-muted-foreground">{entry.path}</div>
              </div>
              {!current && (
                <button
                  type="button"
                  className="switcher-forget invisible inline-flex size-5 shrink-0 items-center justify-center rounded-sm group-hover:visible"
                  title={t("sidebar.removeFromList")}
                  aria-label={t("sidebar.removeFromList")}
                  onClick={(event) => {
                    event.stopPropagation();
                    props.actions.onForgetWorkspace(entry.path);
                  }}
                >
                  <X className="size-3" />
                </button>
              )}
            </div>
          );
        })}
        <div className="my-1 h-px bg-border" />
        <Button
          variant="ghost"
          size="sm"
          className="switcher-open w-full justify-start"
          onClick={() => {
            props.onClose();
            props.actions.onOpenWorkspace();
          }}
        >
          <Plus />
          {t("sidebar.openFolder")}
        </Button>
      </div>
    </>
  );
}
