import type { SidebarImports } from "../components/sidebar/sidebarProps";
import type { Settings } from "../lib/appSettings";
import type { PageNode } from "../lib/records";
import type { ImportTracker } from "./importProgress";
import type { TreeContext } from "./treeContext";
import type { FrameDialogs } from "./useFrameDialogs";
import type { WorkspaceSession } from "./useWorkspaceSession";

/**
 * The frame's imports and exports in one object, which the sidebar, the top bar and the menus take their
 * callbacks from. An action it lacks is shown disabled.
 */
export interface FrameExchange extends SidebarImports {
  onImportWorkspace?: () => void;
  onExportWorkspace?: () => void;
}

/** The frame's imports and exports, with the node export the menus and the editor call. */
export interface Exchange extends Required<FrameExchange> {
  exportNode: (node: PageNode) => Promise<void>;
}

/** What the imports and exports work with; each operation takes the open workspace when it starts. */
export interface ExchangeContext extends TreeContext {
  workspace: TreeContext["workspace"] & Pick<WorkspaceSession, "openWorkspaceAt">;
  settings: Pick<Settings, "mdImportMapping" | "mdSplitLevel" | "mdExportLayout">;
  askMarkdownOptions: FrameDialogs["askMarkdownOptions"];
  /** Starts the progress line of an import. */
  startImport: () => ImportTracker;
}
