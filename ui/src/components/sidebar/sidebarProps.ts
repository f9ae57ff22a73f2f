// What the sidebar shows and the groups of callbacks through which it reports every action to the frame.

import type { DropPosition, TagCount } from "../../lib/pageTree";
import type { Manifest, PageNode, SearchHit, TrashEntry } from "../../lib/records";
import type { RecentWorkspace } from "../../lib/workspaceStorage";

/** What an import callback may return: the sidebar waits for a promise before it hands over the next file. */
// biome-ignore lint/suspicious/noConfusingVoidType: a callback that returns nothing fits as it is.
export type ImportResult = void | Promise<unknown>;

/** The panel itself: collapsing, width, settings and its own context menu. */
export interface SidebarBoxActions {
  onToggleBox: () => void;
  onWidthChange: (width: number) => void;
  // Without it the settings buttons are disabled.
  onOpenSettings?: () => void;
  onWorkspaceContextMenu: (x: number, y: number) => void;
}

export interface SidebarWorkspaceActions {
  onOpenWorkspace: () => void;
  onSwitchWorkspace: (path: string) => void;
  onForgetWorkspace: (path: string) => void;
}

export interface SidebarTreeActions {
  onSelect: (node: PageNode) => void;
  onToggleExpand: (id: string) => void;
  onNewPage: (parentId: string | null) => void;
  onNewFolder: (parentId: string | null) => void;
  onRename: (id: string, title: string) => void;
  onDelete: (id: string) => void;
  onMove: (draggedId: string, targetId: string, position: DropPosition) => void;
  onContextMenu: (node: PageNode, x: number, y: number) => void;
}

export interface SidebarFindActions {
  onQueryChange: (text: string) => void;
  onSelectTag: (tag: string | null) => void;
  onSelectResult: (id: string) => void;
}

export interface SidebarBinActions {
  onRestore: (id: string) => void;
  onDeleteForever: (id: string) => void;
  onEmptyTrash: () => void;
}

/** Imports the frame may lack: their buttons are then disabled and dropped files of their kind skipped. */
export interface SidebarImports {
  onImportFile?: () => void;
  onImportFolder?: () => void;
  onImportMarkdown?: (text: string, title: string, parentId: string | null) => ImportResult;
  onImportDocx?: (bytes: ArrayBuffer, title: string, parentId: string | null) => ImportResult;
  onImportPdf?: (bytes: ArrayBuffer, title: string, parentId: string | null) => ImportResult;
}

/** What the sidebar says of the search index under the search field; search is off while it can only be read. */
export type SearchIndexNote =
  | { kind: "building"; done: number; total: number }
  | { kind: "setAside"; name: string }
  | { kind: "readOnly"; reason: string }
  | { kind: "unavailable"; reason: string };

export interface SidebarProps {
  workspacePath: string | null;
  manifest: Manifest | null;
  selectedId: string | null;
  boxCollapsed: boolean;
  width: number;
  workspaces: RecentWorkspace[];
  collapsed: ReadonlySet<string>;
  autoRenameId: string | null;
  query: string;
  results: SearchHit[];
  searchNote: SearchIndexNote | null;
  /** The workspace can only be read: nothing that would write it is offered (the search note says why). */
  readOnly: boolean;
  tags: TagCount[];
  activeTag: string | null;
  trash: TrashEntry[];

  box: SidebarBoxActions;
  workspaceActions: SidebarWorkspaceActions;
  treeActions: SidebarTreeActions;
  findActions: SidebarFindActions;
  binActions: SidebarBinActions;
  imports: SidebarImports;
}
