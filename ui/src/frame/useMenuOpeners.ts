import { type MouseEvent, useCallback, useMemo } from "react";
import type { MenuItem } from "../components/contextMenuPosition";
import { useLatest } from "../hooks/useLatest";
import { translateCurrent } from "../i18n";
import type { PageNode } from "../lib/records";
import type { Exchange } from "./exchange";
import type { SessionRef } from "./session";
import type { PageTreeActions } from "./usePageTreeActions";

export interface MenuOpenerContext {
  session: SessionRef;
  actions: Pick<PageTreeActions, "createPage" | "createFolder" | "moveToBin">;
  startAutoRename: (id: string) => void;
  sidebarCollapsed: boolean;
  flipSidebar: () => void;
  openSettings: () => void;
  exchange: Exchange;
  openContextMenu: (x: number, y: number, items: MenuItem[]) => void;
}

export interface MenuOpeners {
  /** The node menu of a tree row. */
  openNodeMenu: (node: PageNode, x: number, y: number) => void;
  /** The workspace menu of the sidebar outside the rows. */
  openWorkspaceMenu: (x: number, y: number) => void;
  /** The root's handler: a right click that no inner element took opens the frame menu; Shift keeps the web view's. */
  onRootContextMenu: (event: MouseEvent) => void;
}

/** The workspace export, offered with a workspace open, and the workspace import, always offered. */
function workspaceArchiveItems(closed: boolean, exchange: Exchange): MenuItem[] {
  const t = translateCurrent;
  return [
    { label: t("app.menuExportWorkspace"), disabled: closed, onClick: exchange.onExportWorkspace },
    { label: t("app.menuImportWorkspace"), onClick: exchange.onImportWorkspace },
  ];
}

/** What opens the frame's three context menus (node, workspace and frame menu), with their items. */
export function useMenuOpeners(context: MenuOpenerContext): MenuOpeners {
  const latest = useLatest(context);

  const openNodeMenu = useCallback(
    (node: PageNode, x: number, y: number) => {
      const { actions, startAutoRename, exchange, openContextMenu } = latest.current;
      const t = translateCurrent;
      openContextMenu(x, y, [
        {
          label: t(node.kind === "folder" ? "app.menuNewPageInFolder" : "app.menuNewSubpage"),
          onClick: () => void actions.createPage(node.id),
        },
        { label: t("app.menuNewFolderInside"), onClick: () => void actions.createFolder(node.id) },
        { label: "", sep: true },
        { label: t("app.menuExportMarkdown"), onClick: () => void exchange.exportNode(node) },
        { label: "", sep: true },
        { label: t("app.menuRename"), onClick: () => startAutoRename(node.id) },
        { label: t("app.menuMoveToBin"), danger: true, onClick: () => void actions.moveToBin(node.id) },
      ]);
    },
    [latest],
  );

  const openWorkspaceMenu = useCallback(
    (x: number, y: number) => {
      const { session, actions, openSettings, exchange, openContextMenu } = latest.current;
      const t = translateCurrent;
      const closed = session.current === null;
      openContextMenu(x, y, [
        { label: t("app.menuNewPage"), disabled: closed, onClick: () => void actions.createPage(null) },
        { label: t("app.menuNewFolder"), disabled: closed, onClick: () => void actions.createFolder(null) },
        { label: "", sep: true },
        { label: t("app.menuImportFile"), disabled: closed, onClick: exchange.onImportFile },
        { label: t("app.menuImportFolder"), disabled: closed, onClick: exchange.onImportFolder },
        { label: "", sep: true },
        ...workspaceArchiveItems(closed, exchange),
        { label: "", sep: true },
        { label: t("app.menuSettings"), onClick: openSettings },
      ]);
    },
    [latest],
  );

  const onRootContextMenu = useCallback(
    (event: MouseEvent) => {
      if (event.shiftKey || event.defaultPrevented) return;
      event.preventDefault();
      const { session, sidebarCollapsed, flipSidebar, openSettings, exchange, openContextMenu } = latest.current;
      const t = translateCurrent;
      openContextMenu(event.clientX, event.clientY, [
        { label: t("app.menuSettings"), onClick: openSettings },
        { label: t(sidebarCollapsed ? "app.menuExpandSidebar" : "app.menuCollapseSidebar"), onClick: flipSidebar },
        { label: "", sep: true },
        ...workspaceArchiveItems(session.current === null, exchange),
      ]);
    },
    [latest],
  );

  return useMemo(
    () => ({ openNodeMenu, openWorkspaceMenu, onRootContextMenu }),
    [openNodeMenu, openWorkspaceMenu, onRootContextMenu],
  );
}
