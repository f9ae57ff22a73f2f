import { useEffect, useRef } from "react";
import { LanguageProvider } from "./i18n";
import { rootClassName, rootStyle, spellcheckAttributes } from "./lib/appSettings";
import { baseName } from "./lib/workspaceStorage";
import { ContextMenu } from "./components/ContextMenu";
import { Sidebar } from "./components/sidebar/Sidebar";
import type { SidebarImports } from "./components/sidebar/sidebarProps";
import { TopBar } from "./components/topbar/TopBar";
import { startTooltips } from "./components/tooltips";
import { FrameDialogs } from "./frame/FrameDialogs";
import { MainColumn } from "./frame/MainColumn";
import { useFrame } from "./frame/useFrame";

const IS_MAC = /Mac/.test(navigator.platform) || /Macintosh/.test(navigator.userAgent);
/** A workspace that can only be read takes no imports. */
const NO_IMPORTS: SidebarImports = {};

/** The application frame: the top bar, then the sidebar beside the page column, then dialogs and menus. */
export function App() {
  const frame = useFrame();
  const { appearance, workspace, page, search, derived, exchange, dialogs, contextMenu } = frame;
  const { settings, effectiveTheme } = appearance;
  const spelling = spellcheckAttributes(settings.spellcheck);
  const readOnly = workspace.readOnly !== null;
  const rootRef = useRef<HTMLDivElement>(null);
  useEffect(() => (rootRef.current ? startTooltips(rootRef.current) : undefined), []);

  return (
    <LanguageProvider value={appearance.language}>
      <div
        ref={rootRef}
        className={rootClassName(settings, effectiveTheme, { isMac: IS_MAC, isFullscreen: false })}
        style={rootStyle(settings)}
        spellCheck={spelling.spellCheck}
        lang={spelling.lang}
        onContextMenu={frame.menuOpeners.onRootContextMenu}
      >
        <TopBar
          workspaceOpen={workspace.workspacePath !== null}
          workspaceName={workspace.workspacePath === null ? null : baseName(workspace.workspacePath)}
          pageCount={derived.pageList.length}
          sidebarCollapsed={settings.sidebarCollapsed}
          zoom={settings.zoom}
          theme={settings.theme}
          effectiveTheme={effectiveTheme}
          onOpenWorkspace={frame.onChooseWorkspace}
          onImportWorkspace={exchange.onImportWorkspace}
          onExportWorkspace={exchange.onExportWorkspace}
          onImportFile={readOnly ? undefined : exchange.onImportFile}
          onOpenSettings={dialogs.openSettings}
          onOpenCloudBackups={dialogs.openCloudBackups}
          onToggleSidebar={appearance.flipSidebar}
          onZoom={frame.setZoom}
          onTheme={(theme) => appearance.patchSettings({ theme })}
        />
        <div className="frame-row flex min-h-0 flex-1 gap-2">
          <Sidebar
            workspacePath={workspace.workspacePath}
            manifest={workspace.manifest}
            selectedId={page.selectedId}
            boxCollapsed={settings.sidebarCollapsed}
            width={settings.sidebarWidth}
            collapsed={frame.tree.collapsed}
            autoRenameId={frame.tree.autoRenameId}
            query={search.query}
            results={frame.visibleResults}
            searchNote={frame.searchNote}
            readOnly={readOnly}
            tags={derived.tags}
            activeTag={search.activeTag}
            workspaces={workspace.workspaces}
            trash={derived.trash}
            imports={readOnly ? NO_IMPORTS : exchange}
            {...frame.sidebar}
          />
          <MainColumn
            workspacePath={workspace.workspacePath}
            manifest={workspace.manifest}
            readOnly={readOnly}
            readOnlyReason={settings.sidebarCollapsed ? workspace.readOnly : null}
            page={page}
            derived={derived}
            fields={frame.fields}
            editorSaveNow={frame.saves.editorSaveNow}
            settings={settings}
            effectiveTheme={effectiveTheme}
            errorText={frame.errors.text}
            importProgress={frame.importProgress.text}
            onDismissError={frame.errors.dismiss}
            onShowError={frame.errors.show}
            onChooseWorkspace={frame.onChooseWorkspace}
            onCreatePage={frame.onCreateTopPage}
            onExportNode={exchange.exportNode}
          />
        </div>
        <FrameDialogs
          dialogs={dialogs}
          settings={settings}
          onChangeSettings={appearance.changeSettings}
          workspacePath={workspace.workspacePath}
          // A restored workspace is a new folder: opening it remembers it first among the recent ones.
          onOpenRestored={(path) => void workspace.switchWorkspace(path)}
        />
        {contextMenu.shown !== null && (
          <ContextMenu
            x={contextMenu.shown.x}
            y={contextMenu.shown.y}
            items={contextMenu.shown.items}
            onClose={contextMenu.closeContextMenu}
          />
        )}
      </div>
    </LanguageProvider>
  );
}
