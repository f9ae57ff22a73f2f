import type { SidebarImports } from "../components/sidebar/sidebarProps";

/**
 * The frame's imports and exports in one object, which the sidebar, the top bar and the menus take their
 * callbacks from. An action it lacks is shown disabled.
 */
export interface FrameExchange extends SidebarImports {
  onImportWorkspace?: () => void;
  onExportWorkspace?: () => void;
}
