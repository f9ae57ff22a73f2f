import type { OpenPage } from "./useOpenPage";
import type { PageSaves } from "./usePageSaves";
import type { TreeView } from "./useTreeView";
import type { WorkspaceSession } from "./useWorkspaceSession";

/** What the operations on the tree, the bin and a page's fields work with. */
export interface TreeContext {
  workspace: Pick<WorkspaceSession, "session" | "writeManifest">;
  saves: PageSaves;
  page: Pick<OpenPage, "selectedRef" | "openPage" | "closePage" | "setAutoFocus">;
  tree: Pick<TreeView, "expandNode" | "startAutoRename">;
  showError: (reason: unknown) => void;
}
