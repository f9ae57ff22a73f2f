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
      const { session, actions, startAutoRename, exchange, openContextMenu } = latest.current;
      const t = translateCurrent;
      const readOnly = (session.current?.readOnly ?? null) !== null;
      openContextMenu(x, y, [
        {
          label: t(node.kind === "folder" ? "app.menuNewPageInFolder" : "app.menuNewSubpage"),
          disabled: readOnly,
          onClick: () => void actions.createPage(node.id),
        },
        { label: t("app.menuNewFolderInside"), disabled: readOnly, onClick: () => void actions.createFolder(node.id) },
        { label: "", sep: true },
        { label: t("app.menuExportMarkdown"), onClick: () => void exchange.exportNode(node) },
        { label: "", sep: true },
        { label: t("app.menuRename"), disabled: readOnly, onClick: () => startAutoRename(node.id) },
        {
          label: t("app.menuMoveToBin"),
          danger: true,
          disabled: readOnly,
          onClick: () => void actions.moveToBin(node.id),
        },
      ]);
    },
    [latest],
  );

  const openWorkspaceMenu = useCallback(
    (x: number, y: number) => {
      const { session, actions, openSettings, exchange, openContextMenu } = latest.current;
      const t = translateCurrent;
      const closed = session.current === null;
      // What would write the workspace is offered only where it can be written.
      const unwritable = session.current === null || session.current.readOnly !== null;
      openContextMenu(x, y, [
        { label: t("app.menuNewPage"), disabled: unwritable, onClick: () => void actions.createPage(null) },
        { label: t("app.menuNewFolder"), disabled: unwritable, onClick: () => void actions.createFolder(null) },
        { label: "", sep: true },
        { label: t("app.menuImportFile"), disabled: unwritable, onClick: exchange.onImportFile },
        { label: t("app.menuImportFolder"), disabled: unwritable, onClick: exchange.onImportFolder },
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
