// The page column: the read-only notice while the sidebar is collapsed, an import's progress and the error bar, then the
// welcome, a placeholder, or the open page with its header, editor and backlinks.

import { lazy, memo, Suspense, useCallback, useMemo, useRef } from "react";
import { Plus } from "lucide-react";
import { useI18n } from "../i18n";
import { pageMaxWidth, type EffectiveTheme, type Settings } from "../lib/appSettings";
import type { Manifest, PageNode } from "../lib/records";
import type { PageBlock } from "../content/pageFile";
import { PageLinkContext, type PageLinks } from "../editor/blocks/pageLink/pageLinkContext";
import { ErrorBoundary } from "../components/ErrorBoundary";
import { BacklinksPanel } from "../components/backlinks/BacklinksPanel";
import { PageHeader } from "../components/header/PageHeader";
import type { ManifestDerived } from "./useManifestDerived";
import type { OpenPage, ShownPage } from "./useOpenPage";
import type { PageFields } from "./usePageFields";
import type { PageSaves } from "./usePageSaves";
import { usePageScroll } from "./usePageScroll";

// The editor and everything it draws load when the first page opens: the welcome screen needs none of it.
const PageEditor = lazy(() => import("../editor/PageEditor").then((module) => ({ default: module.PageEditor })));

export interface MainColumnProps {
  workspacePath: string | null;
  manifest: Manifest | null;
  /** The workspace can only be read: pages open to be read, and no page is made. */
  readOnly: boolean;
  /** Why the workspace can only be read, said above the page while the sidebar, which says it otherwise, is collapsed. */
  readOnlyReason: string | null;
  page: OpenPage;
  derived: ManifestDerived;
  fields: PageFields;
  editorSaveNow: PageSaves["editorSaveNow"];
  settings: Pick<Settings, "width" | "mdPasteBehavior">;
  effectiveTheme: EffectiveTheme;
  errorText: string | null;
  /** How far a running import has come, or null. */
  importProgress: string | null;
  onDismissError: () => void;
  onShowError: (reason: unknown) => void;
  onChooseWorkspace: () => void;
  onCreatePage: () => void;
  onExportNode: (node: PageNode) => void;
}

export const MainColumn = memo(function MainColumn(props: MainColumnProps) {
  const { t } = useI18n();
  const column = useRef<HTMLElement | null>(null);
  const shown = props.page.shown;
  usePageScroll(column, shown?.id ?? null, shown === null ? "" : String(shown.serial));
  return (
    // The notice stands above the scrolled column, so it stays in view however far the page is read.
    <div className="page-column flex min-h-0 min-w-0 flex-1 flex-col">
      {props.readOnlyReason !== null && (
        <p className="read-only-note" role="status">
          {t("sidebar.indexReadOnly", { reason: props.readOnlyReason })}
        </p>
      )}
      <main className="main min-w-0 flex-1 overflow-y-auto" ref={column}>
        {props.importProgress !== null && (
          <div className="import-progress" role="status">
            {props.importProgress}
          </div>
        )}
        {props.errorText !== null && (
          <div className="error-bar" role="alert" onClick={props.onDismissError}>
            {props.errorText} {t("app.clickToDismiss")}
          </div>
        )}
        <ColumnBody {...props} />
      </main>
    </div>
  );
});

function ColumnBody(props: MainColumnProps) {
  const { t } = useI18n();
  const { page, manifest, workspacePath } = props;
  if (workspacePath === null || manifest === null) {
    return (
      <div className="placeholder welcome">
        <h1 className="text-2xl font-semibold">Quorvel Docs</h1>
        <p>{t("app.welcomeText")}</p>
        <button
          type="button"
          className="open-workspace rounded-md bg-primary px-4 py-2 text-primary-foreground"
          onClick={props.onChooseWorkspace}
        >
          {t("app.openWorkspace")}
        </button>
      </div>
    );
  }
  if (page.selectedId === null) {
    return (
      <div className="placeholder select-page">
        <p>{t("app.selectPage")}</p>
        {manifest.pages.length === 0 && !props.readOnly && (
          <button
            type="button"
            className="create-page flex items-center gap-1.5 rounded-md border border-border px-3 py-1.5"
            onClick={props.onCreatePage}
          >
            <Plus className="size-4" />
            {t("app.createPage")}
          </button>
        )}
      </div>
    );
  }
  const shown = page.shown;
  if (shown === null) return <div className="placeholder loading">{t("common.loading")}</div>;
  if (shown.unsupportedTypes !== null) {
    const types = shown.unsupportedTypes.join(", ");
    return (
      <div className="placeholder unsupported">
        <h2 className="text-lg font-semibold">{t("app.unsupportedTitle")}</h2>
        <p>
          {manifest.minAppVersion
            ? t("app.unsupportedBody", { types, version: manifest.minAppVersion })
            : t("app.unsupportedBodyNoVersion", { types })}
        </p>
      </div>
    );
  }
  return <PageColumn {...props} workspacePath={workspacePath} shown={shown} />;
}

function PageColumn(props: MainColumnProps & { workspacePath: string; shown: ShownPage }) {
  const { lang } = useI18n();
  const { page, derived, fields, shown, workspacePath } = props;
  const { persistPage, setAutoFocus, openPage } = page;
  const pageId = shown.id;
  const node = derived.nodes.get(pageId) ?? null;

  // The editor saves into the workspace the page was read from, even when its last save comes after
  // another workspace has opened.
  const target = shown.target;
  const onSave = useMemo(
    () => (blocks: PageBlock[]) => persistPage(pageId, blocks, target),
    [persistPage, pageId, target],
  );
  const onAutoFocused = useCallback(() => setAutoFocus(false), [setAutoFocus]);
  const onOpen = useCallback((id: string) => void openPage(id), [openPage]);
  const { onExportNode } = props;
  // Without the page's node in the tree there is nothing to export.
  const onExportPage = useMemo(() => (node === null ? undefined : () => onExportNode(node)), [node, onExportNode]);
  // Links are drawn from the tree each time it changes: a renamed page shows its new title at once.
  const pageLinks = useMemo((): PageLinks => ({ openPage: onOpen, lookup: derived.lookup }), [onOpen, derived.lookup]);

  return (
    <ErrorBoundary resetKey={String(shown.serial)}>
      <div className="editor-wrap" style={{ maxWidth: pageMaxWidth(props.settings.width) }}>
        {node !== null && (
          <PageHeader
            node={node}
            workspacePath={workspacePath}
            allTags={derived.tagNames}
            readOnly={props.readOnly}
            onSetIcon={(icon) => void fields.setPageIcon(node.id, icon ?? undefined)}
            onPickCover={() => void fields.pickCover(node.id)}
            onRemoveCover={() => void fields.removeCover(node.id)}
            onSetTags={(next) => void fields.setPageTags(node.id, next)}
          />
        )}
        <Suspense fallback={null}>
          <PageLinkContext.Provider value={pageLinks}>
            <PageEditor
              editorKey={`${shown.serial}:${lang}`}
              initialContent={shown.content}
              onSave={onSave}
              saveNowRef={props.editorSaveNow}
              pages={derived.pageList}
              pageId={pageId}
              readOnly={props.readOnly}
              mdPaste={props.settings.mdPasteBehavior}
              theme={props.effectiveTheme}
              autoFocus={page.autoFocus}
              onAutoFocused={onAutoFocused}
              onExportPage={onExportPage}
              onError={props.onShowError}
            />
          </PageLinkContext.Provider>
        </Suspense>
        <BacklinksPanel
          workspacePath={workspacePath}
          pageId={pageId}
          refreshKey={page.refreshKey}
          hiddenIds={derived.binPageIds}
          onOpen={onOpen}
        />
      </div>
    </ErrorBoundary>
  );
}
