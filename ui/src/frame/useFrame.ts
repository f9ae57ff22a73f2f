import { useCallback, useMemo } from "react";
import type {
  SidebarBinActions,
  SidebarBoxActions,
  SidebarFindActions,
  SidebarTreeActions,
  SidebarWorkspaceActions,
} from "../components/sidebar/sidebarProps";
import type { PageNode } from "../lib/records";
import { findNode } from "../lib/pageTree";
import { useFrameSettings } from "./useFrameSettings";
import { useBinActions } from "./useBinActions";
import { useContextMenu } from "./useContextMenu";
import { useErrorBar } from "./useErrorBar";
import { useExchange } from "./useExchange";
import { useFlushBeforeClose } from "./useFlushBeforeClose";
import { useFrameDialogs } from "./useFrameDialogs";
import { useImportProgress } from "./importProgress";
import { useMenuOpeners } from "./useMenuOpeners";
import { useManifestDerived } from "./useManifestDerived";
import { useOpenPage } from "./useOpenPage";
import { usePageFields } from "./usePageFields";
import { usePageSaves } from "./usePageSaves";
import { usePageTreeActions } from "./usePageTreeActions";
import { useSearch } from "./useSearch";
import { useSearchIndex } from "./useSearchIndex";
import { useTreeView, useViewStateRecord } from "./useTreeView";
import { useWorkspaceSession } from "./useWorkspaceSession";

/** The frame's state and operations, wired together; `App` lays them out. */
export function useFrame() {
  const errors = useErrorBar();
  const saves = usePageSaves();
  const appearance = useFrameSettings(saves.saveEditorNow);
  const tree = useTreeView();
  const dialogs = useFrameDialogs();

  const workspace = useWorkspaceSession({
    showError: errors.show,
    dismissError: errors.dismiss,
    saveEditorNow: saves.saveEditorNow,
    onOpened: (manifest, view) => {
      search.changeQuery("");
      tree.setCollapsed(view.collapsed);
      const stored = view.selectedId === null ? null : findNode(manifest.pages, view.selectedId);
      if (stored !== null && stored.kind !== "folder") void page.openPage(stored.id);
      else page.closePage();
    },
  });
  const searchIndex = useSearchIndex(workspace.session, workspace.workspacePath);
  const search = useSearch(workspace.workspacePath, searchIndex.ensure);
  const page = useOpenPage({
    session: workspace.session,
    saves,
    commitManifest: workspace.commitManifest,
    showError: errors.show,
    onOpening: () => search.changeQuery(""),
  });
  useViewStateRecord(workspace.workspacePath, page.selectedId, tree.collapsed);
  useFlushBeforeClose(saves.saveEditorNow);

  const derived = useManifestDerived(workspace.manifest);
  const context = { workspace, saves, page, tree, showError: errors.show };
  const treeActions = usePageTreeActions(context);
  const bin = useBinActions(context);
  const fields = usePageFields(context);

  const importProgress = useImportProgress();
  const exchange = useExchange({
    ...context,
    settings: appearance.settings,
    askMarkdownOptions: dialogs.askMarkdownOptions,
    startImport: importProgress.start,
  });

  const contextMenu = useContextMenu(appearance.settings.zoom);
  const menuOpeners = useMenuOpeners({
    session: workspace.session,
    actions: treeActions,
    startAutoRename: tree.startAutoRename,
    sidebarCollapsed: appearance.settings.sidebarCollapsed,
    flipSidebar: appearance.flipSidebar,
    openSettings: dialogs.openSettings,
    exchange,
    openContextMenu: contextMenu.openContextMenu,
  });

  const { patchSettings } = appearance;
  const { chooseWorkspace } = workspace;
  const { openPage } = page;
  const { toggleCollapsed } = tree;
  const onChooseWorkspace = useCallback(() => void chooseWorkspace(), [chooseWorkspace]);
  const onCreateTopPage = useCallback(() => void treeActions.createPage(null), [treeActions]);
  const setZoom = useCallback((zoom: number) => patchSettings({ zoom }), [patchSettings]);

  const sidebar = useMemo(() => {
    const box: SidebarBoxActions = {
      onToggleBox: appearance.flipSidebar,
      onWidthChange: (sidebarWidth) => patchSettings({ sidebarWidth }),
      onOpenSettings: dialogs.openSettings,
      onWorkspaceContextMenu: menuOpeners.openWorkspaceMenu,
    };
    const workspaceActions: SidebarWorkspaceActions = {
      onOpenWorkspace: onChooseWorkspace,
      onSwitchWorkspace: (path) => void workspace.switchWorkspace(path),
      onForgetWorkspace: workspace.forgetRecentWorkspace,
    };
    const treeCallbacks: SidebarTreeActions = {
      onSelect: (node: PageNode) => (node.kind === "folder" ? toggleCollapsed(node.id) : void openPage(node.id)),
      onToggleExpand: toggleCollapsed,
      onNewPage: (parentId) => void treeActions.createPage(parentId),
      onNewFolder: (parentId) => void treeActions.createFolder(parentId),
      onRename: (id, title) => void treeActions.renameTreeNode(id, title),
      onDelete: (id) => void treeActions.moveToBin(id),
      onMove: (dragged, target, position) => void treeActions.moveTreeNode(dragged, target, position),
      onContextMenu: menuOpeners.openNodeMenu,
    };
    const findActions: SidebarFindActions = {
      onQueryChange: search.changeQuery,
      onSelectTag: search.selectTag,
      onSelectResult: (id) => void openPage(id),
    };
    const binActions: SidebarBinActions = {
      onRestore: (id) => void bin.restoreFromBin(id),
      onDeleteForever: (id) => void bin.deleteForever(id),
      onEmptyTrash: () => void bin.emptyBin(),
    };
    return { box, workspaceActions, treeActions: treeCallbacks, findActions, binActions };
  }, [
    appearance.flipSidebar,
    patchSettings,
    dialogs.openSettings,
    menuOpeners,
    onChooseWorkspace,
    workspace.switchWorkspace,
    workspace.forgetRecentWorkspace,
    toggleCollapsed,
    openPage,
    treeActions,
    search.changeQuery,
    search.selectTag,
    bin,
  ]);

  const { results } = search;
  const { binPageIds } = derived;
  const visibleResults = useMemo(() => results.filter((hit) => !binPageIds.has(hit.id)), [results, binPageIds]);

  return {
    errors,
    saves,
    appearance,
    tree,
    dialogs,
    workspace,
    search,
    searchNote: searchIndex.note,
    visibleResults,
    page,
    derived,
    fields,
    contextMenu,
    menuOpeners,
    exchange,
    importProgress,
    sidebar,
    onChooseWorkspace,
    onCreateTopPage,
    setZoom,
  };
}
