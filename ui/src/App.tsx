import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { Plus } from "lucide-react";
import {
  deletePage,
  importCover,
  openWorkspace,
  readPage,
  saveManifest,
  savePage,
  searchPages,
} from "./lib/commands";
import { openDialog } from "./lib/host";
import {
  appendNode,
  collectPageIds,
  collectPages,
  countTags,
  findNode,
  moveNode,
  patchNode,
  renameNode,
  type DropPosition,
  type PageNodeFields,
} from "./lib/pageTree";
import type { Manifest, PageNode, SearchHit, TrashEntry } from "./lib/records";
import {
  LAST_WORKSPACE_KEY,
  baseName,
  forgetWorkspace,
  loadRecentWorkspaces,
  loadWorkspaceState,
  rememberWorkspace,
  saveWorkspaceState,
} from "./lib/workspaceStorage";
import { LanguageProvider, resolveLanguage, setCurrentLanguage, translateCurrent } from "./i18n";
import {
  bodyClassName,
  effectiveTheme as themeFor,
  loadSettings,
  pageMaxWidth,
  readSystemPrefersDark,
  rootClassName,
  rootStyle,
  saveSettings,
  spellcheckAttributes,
  watchSystemColorScheme,
  type Settings,
} from "./lib/appSettings";
import { collectPageLinks, indexText } from "./lib/indexInputs";
import { parsePageContent, type PageBlock } from "./editor/pageContent";
import { PageLinkContext, type PageLinks } from "./editor/blocks/pageLinkContext";
import { ContextMenu } from "./components/ContextMenu";
import { clampMenuPosition, type MenuItem, type MenuState } from "./components/contextMenuPosition";
import { ErrorBoundary } from "./components/ErrorBoundary";
import { BacklinksPanel } from "./components/backlinks/BacklinksPanel";
import { PageHeader } from "./components/header/PageHeader";
import { Sidebar } from "./components/sidebar/Sidebar";
import { TopBar } from "./components/topbar/TopBar";
import { nextMinAppVersion, titleFromBlocks } from "./components/pageSave";
import { withEntryRestored, withNodeInBin, withoutEntries } from "./components/binRules";

/** The open workspace: its path and the latest manifest the frame holds for it. */
interface Session {
  path: string;
  manifest: Manifest;
}

// The editor and everything it draws load when the first page opens: the welcome screen needs none of it.
const Editor = lazy(() => import("./editor/Editor").then((module) => ({ default: module.Editor })));
const loadUnsupportedCheck = () => import("./editor/unsupportedTypes");

const SEARCH_DELAY_MS = 200;
const AUTO_RENAME_RESET_MS = 50;
const COVER_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "svg"];

const IS_MAC = /Mac/.test(navigator.platform) || /Macintosh/.test(navigator.userAgent);

function errorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

function saveKey(path: string, id: string): string {
  return `${path}\n${id}`;
}

function coverExtension(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const extension = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  return extension === "" ? "png" : extension;
}

export function App() {
  const [settings, setSettings] = useState<Settings>(loadSettings);
  const [workspacePath, setWorkspacePath] = useState<string | null>(null);
  const [manifest, setManifest] = useState<Manifest | null>(null);
  const [workspaces, setWorkspaces] = useState(loadRecentWorkspaces);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [pageReady, setPageReady] = useState(false);
  const [initialContent, setInitialContent] = useState<PageBlock[] | undefined>(undefined);
  const [unsupportedTypes, setUnsupportedTypes] = useState<string[] | null>(null);
  const [autoFocus, setAutoFocus] = useState(false);
  const [errorBar, setErrorBar] = useState<string | null>(null);
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<SearchHit[]>([]);
  const [activeTag, setActiveTag] = useState<string | null>(null);
  const [refreshKey, setRefreshKey] = useState(0);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [autoRenameId, setAutoRenameId] = useState<string | null>(null);
  const [contextMenu, setContextMenu] = useState<MenuState | null>(null);
  const [systemPrefersDark, setSystemPrefersDark] = useState(readSystemPrefersDark);

  // Handlers read these when they run, not when they were made.
  const session = useRef<Session | null>(null);
  const selectedRef = useRef<string | null>(null);
  selectedRef.current = selectedId;
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const openSequence = useRef(0);
  // The save of the open editor, run before anything that closes it so its last change is written first.
  const editorSaveNow = useRef<(() => void) | null>(null);
  // Saves of a page run one after another, and a read of a page waits for the saves queued before it.
  const saveChains = useRef(new Map<string, Promise<void>>());

  const language = resolveLanguage(settings.language);
  setCurrentLanguage(language);
  const effectiveTheme = themeFor(settings.theme, systemPrefersDark);

  const showError = useCallback((reason: unknown) => setErrorBar(errorText(reason)), []);

  /** Makes a manifest the workspace's own; the tree on screen follows when it is the open workspace. */
  const commitManifest = useCallback((target: Session, next: Manifest) => {
    target.manifest = next;
    if (session.current === target) setManifest(next);
  }, []);

  const writeManifest = useCallback(
    async (target: Session, next: Manifest): Promise<boolean> => {
      commitManifest(target, next);
      try {
        await saveManifest(target.path, next);
        return true;
      } catch (reason) {
        showError(reason);
        return false;
      }
    },
    [commitManifest, showError],
  );

  const enqueueSave = useCallback((path: string, id: string, step: () => Promise<void>): Promise<void> => {
    const key = saveKey(path, id);
    const previous = saveChains.current.get(key) ?? Promise.resolve();
    const next = previous.then(step);
    saveChains.current.set(key, next);
    void next.finally(() => {
      if (saveChains.current.get(key) === next) saveChains.current.delete(key);
    });
    return next;
  }, []);

  const saveEditorNow = useCallback(() => editorSaveNow.current?.(), []);

  const expandNode = useCallback((id: string) => {
    setCollapsed((current) => {
      if (!current.has(id)) return current;
      const next = new Set(current);
      next.delete(id);
      return next;
    });
  }, []);

  const toggleCollapsed = useCallback((id: string) => {
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  const openPage = useCallback(
    async (id: string) => {
      const target = session.current;
      if (target === null) return;
      saveEditorNow();
      const sequence = ++openSequence.current;
      setSelectedId(id);
      setPageReady(false);
      setQuery("");
      try {
        await saveChains.current.get(saveKey(target.path, id));
      } catch {
        // A failed save was reported already; the page is read as it is on disk.
      }
      let text: string;
      try {
        text = await readPage(target.path, id);
      } catch (reason) {
        if (sequence === openSequence.current) showError(reason);
        return;
      }
      if (sequence !== openSequence.current) return;
      let blocks: PageBlock[] | null;
      let unsupported: string[] | null;
      try {
        blocks = parsePageContent(text);
        unsupported = blocks === null ? null : (await loadUnsupportedCheck()).findUnsupportedTypes(blocks);
      } catch (reason) {
        if (sequence === openSequence.current) showError(reason);
        return;
      }
      if (sequence !== openSequence.current) return;
      setUnsupportedTypes(unsupported);
      setInitialContent(blocks ?? undefined);
      setPageReady(true);
    },
    [saveEditorNow, showError],
  );

  const openWorkspaceAt = useCallback(
    async (path: string) => {
      saveEditorNow();
      let opened: Manifest;
      try {
        opened = await openWorkspace(path);
      } catch (reason) {
        showError(reason);
        return;
      }
      session.current = { path, manifest: opened };
      const view = loadWorkspaceState(path);
      setWorkspacePath(path);
      setManifest(opened);
      setQuery("");
      setCollapsed(new Set(view.collapsed));
      setErrorBar(null);
      rememberWorkspace(path);
      setWorkspaces(loadRecentWorkspaces());
      const stored = view.selectedId === null ? null : findNode(opened.pages, view.selectedId);
      if (stored !== null && stored.kind !== "folder") {
        void openPage(stored.id);
      } else {
        openSequence.current++;
        setSelectedId(null);
        setPageReady(false);
      }
    },
    [openPage, saveEditorNow, showError],
  );

  const chooseWorkspace = useCallback(async () => {
    const chosen = await openDialog({ directory: true, multiple: false, title: translateCurrent("app.dlgChooseWorkspace") });
    if (typeof chosen !== "string") return;
    localStorage.setItem(LAST_WORKSPACE_KEY, chosen);
    await openWorkspaceAt(chosen);
  }, [openWorkspaceAt]);

  const switchWorkspace = useCallback(
    async (path: string) => {
      if (path === session.current?.path) return;
      localStorage.setItem(LAST_WORKSPACE_KEY, path);
      await openWorkspaceAt(path);
    },
    [openWorkspaceAt],
  );

  const forgetRecentWorkspace = useCallback((path: string) => {
    forgetWorkspace(path);
    setWorkspaces(loadRecentWorkspaces());
  }, []);

  /** The road of a page save. `target` is the workspace the page was opened in. */
  const persistPage = useCallback(
    (id: string, blocks: PageBlock[], target: Session | null) => {
      if (id === selectedRef.current) setInitialContent(blocks);
      if (target === null) return;
      const untitled = translateCurrent("app.untitled");
      const node = findNode(target.manifest.pages, id);
      const title = titleFromBlocks(blocks, node?.title ?? untitled, untitled);
      let next = target.manifest;
      if (node !== null && node.title !== title) next = { ...next, pages: renameNode(next.pages, id, title) };
      const minAppVersion = nextMinAppVersion(next.minAppVersion, blocks);
      if (minAppVersion !== next.minAppVersion) next = { ...next, minAppVersion };
      const manifestChanged = next !== target.manifest;
      if (manifestChanged) commitManifest(target, next);
      const content = JSON.stringify(blocks);
      void enqueueSave(target.path, id, async () => {
        try {
          if (manifestChanged) await saveManifest(target.path, next);
          await savePage(target.path, id, content, title, indexText(blocks), collectPageLinks(blocks));
          setRefreshKey((key) => key + 1);
        } catch (reason) {
          showError(reason);
        }
      });
    },
    [commitManifest, enqueueSave, showError],
  );

  const changeQuery = useCallback((text: string) => {
    setQuery(text);
    if (text.trim() !== "") setActiveTag(null);
  }, []);

  const selectTag = useCallback((tag: string | null) => {
    setActiveTag(tag);
    if (tag !== null) setQuery("");
  }, []);

  const changeSettings = useCallback(
    (next: Settings) => {
      // A new language makes a new editor, which must start from the document with its last change.
      if (resolveLanguage(next.language) !== resolveLanguage(settingsRef.current.language)) saveEditorNow();
      setSettings(next);
      saveSettings(next);
    },
    [saveEditorNow],
  );

  // Page-tree operations. Each takes the open workspace when it starts and shows its change at once.

  const startAutoRename = useCallback((id: string) => {
    setAutoRenameId(id);
    setTimeout(() => setAutoRenameId(null), AUTO_RENAME_RESET_MS);
  }, []);

  const createPage = useCallback(
    async (parentId: string | null) => {
      const target = session.current;
      if (target === null) return;
      const id = crypto.randomUUID();
      const title = translateCurrent("app.untitled");
      const node: PageNode = { id, title, kind: "page", children: [] };
      if (parentId !== null) expandNode(parentId);
      if (!(await writeManifest(target, { ...target.manifest, pages: appendNode(target.manifest.pages, node, parentId) }))) return;
      try {
        await enqueueSave(target.path, id, () =>
          savePage(target.path, id, JSON.stringify([{ type: "heading", props: { level: 1 } }]), title, "", []).then(() => undefined),
        );
      } catch (reason) {
        showError(reason);
        return;
      }
      setAutoFocus(true);
      await openPage(id);
    },
    [enqueueSave, expandNode, openPage, showError, writeManifest],
  );

  const createFolder = useCallback(
    async (parentId: string | null) => {
      const target = session.current;
      if (target === null) return;
      const id = crypto.randomUUID();
      const node: PageNode = { id, title: translateCurrent("app.newFolderTitle"), kind: "folder", children: [] };
      if (parentId !== null) expandNode(parentId);
      if (!(await writeManifest(target, { ...target.manifest, pages: appendNode(target.manifest.pages, node, parentId) }))) return;
      startAutoRename(id);
    },
    [expandNode, startAutoRename, writeManifest],
  );

  const renameTreeNode = useCallback(
    async (id: string, title: string) => {
      const target = session.current;
      if (target === null) return;
      const node = findNode(target.manifest.pages, id);
      if (!(await writeManifest(target, { ...target.manifest, pages: renameNode(target.manifest.pages, id, title) }))) return;
      if (node === null || node.kind === "folder") return;
      // The page is written again with its content unchanged, so the index learns the new title.
      try {
        await enqueueSave(target.path, id, async () => {
          const content = await readPage(target.path, id);
          let blocks: PageBlock[] = [];
          try {
            blocks = parsePageContent(content) ?? [];
          } catch {
            // Unreadable content indexes as no text; the file itself is written back unchanged.
          }
          await savePage(target.path, id, content, title, indexText(blocks), collectPageLinks(blocks));
        });
      } catch (reason) {
        showError(reason);
      }
    },
    [enqueueSave, showError, writeManifest],
  );

  const moveTreeNode = useCallback(
    async (draggedId: string, targetId: string, position: DropPosition) => {
      const target = session.current;
      if (target === null) return;
      const pages = moveNode(target.manifest.pages, draggedId, targetId, position);
      if (pages === target.manifest.pages) return;
      if (position === "inside") expandNode(targetId);
      await writeManifest(target, { ...target.manifest, pages });
    },
    [expandNode, writeManifest],
  );

  const moveToBin = useCallback(
    async (id: string) => {
      const target = session.current;
      if (target === null) return;
      const open = selectedRef.current;
      const node = findNode(target.manifest.pages, id);
      const closesOpenPage = node !== null && open !== null && collectPageIds(node).includes(open);
      // The open page's last change is saved (and its title taken) before it goes to the bin.
      if (closesOpenPage) saveEditorNow();
      const moved = withNodeInBin(target.manifest, id, Date.now());
      if (moved === null) return;
      if (closesOpenPage) {
        openSequence.current++;
        setSelectedId(null);
        setPageReady(false);
      }
      await writeManifest(target, moved.manifest);
    },
    [saveEditorNow, writeManifest],
  );

  const restoreFromBin = useCallback(
    async (id: string) => {
      const target = session.current;
      if (target === null) return;
      const restored = withEntryRestored(target.manifest, id);
      if (restored === null) return;
      if (restored.entry.parentId !== null) expandNode(restored.entry.parentId);
      await writeManifest(target, restored.manifest);
    },
    [expandNode, writeManifest],
  );

  const deleteEntries = useCallback(
    async (target: Session, entries: TrashEntry[]) => {
      for (const entry of entries) {
        for (const pageId of collectPageIds(entry.node)) {
          try {
            await deletePage(target.path, pageId);
          } catch {
            // A page file that cannot be removed is skipped; the entry still leaves the bin.
          }
        }
      }
      await writeManifest(target, withoutEntries(target.manifest, entries));
    },
    [writeManifest],
  );

  const deleteForever = useCallback(
    async (id: string) => {
      const target = session.current;
      if (target === null) return;
      const entry = (target.manifest.trash ?? []).find((candidate) => candidate.node.id === id);
      if (entry === undefined) return;
      await deleteEntries(target, [entry]);
    },
    [deleteEntries],
  );

  const emptyBin = useCallback(async () => {
    const target = session.current;
    if (target === null) return;
    const entries = target.manifest.trash ?? [];
    if (entries.length === 0) return;
    await deleteEntries(target, [...entries]);
  }, [deleteEntries]);

  const updateNodeFields = useCallback(
    async (id: string, fields: PageNodeFields) => {
      const target = session.current;
      if (target === null) return;
      await writeManifest(target, { ...target.manifest, pages: patchNode(target.manifest.pages, id, fields) });
    },
    [writeManifest],
  );

  const setPageIcon = useCallback((id: string, icon: string | undefined) => updateNodeFields(id, { icon }), [updateNodeFields]);
  const setPageTags = useCallback(
    (id: string, tags: string[]) => updateNodeFields(id, { tags: tags.length > 0 ? tags : undefined }),
    [updateNodeFields],
  );
  const removeCover = useCallback((id: string) => updateNodeFields(id, { cover: undefined }), [updateNodeFields]);

  const pickCover = useCallback(
    async (id: string) => {
      const target = session.current;
      if (target === null) return;
      const chosen = await openDialog({
        multiple: false,
        title: translateCurrent("app.dlgChooseCover"),
        filters: [{ name: translateCurrent("app.filterImage"), extensions: COVER_EXTENSIONS }],
      });
      if (typeof chosen !== "string") return;
      const destination = `assets/${id}-${crypto.randomUUID().slice(0, 8)}.${coverExtension(baseName(chosen))}`;
      let stored: string;
      try {
        stored = await importCover(target.path, destination, chosen);
      } catch (reason) {
        showError(reason);
        return;
      }
      await updateNodeFields(id, { cover: stored });
    },
    [showError, updateNodeFields],
  );

  const selectNode = useCallback(
    (node: PageNode) => {
      if (node.kind === "folder") toggleCollapsed(node.id);
      else void openPage(node.id);
    },
    [openPage, toggleCollapsed],
  );

  // Context menus.

  const openContextMenu = useCallback((x: number, y: number, items: MenuItem[]) => {
    const position = clampMenuPosition(x, y, items.length, settingsRef.current.zoom, window.innerWidth, window.innerHeight);
    setContextMenu({ ...position, items });
  }, []);

  const openNodeMenu = useCallback(
    (node: PageNode, x: number, y: number) => {
      const t = translateCurrent;
      openContextMenu(x, y, [
        { label: t(node.kind === "folder" ? "app.menuNewPageInFolder" : "app.menuNewSubpage"), onClick: () => void createPage(node.id) },
        { label: t("app.menuNewFolderInside"), onClick: () => void createFolder(node.id) },
        { label: "", sep: true },
        { label: t("app.menuRename"), onClick: () => startAutoRename(node.id) },
        { label: t("app.menuMoveToBin"), danger: true, onClick: () => void moveToBin(node.id) },
      ]);
    },
    [createFolder, createPage, moveToBin, openContextMenu, startAutoRename],
  );

  const flipSidebar = useCallback(() => {
    changeSettings({ ...settingsRef.current, sidebarCollapsed: !settingsRef.current.sidebarCollapsed });
  }, [changeSettings]);

  const workspaceMenuItems = useCallback((): MenuItem[] => {
    const t = translateCurrent;
    const closed = session.current === null;
    return [
      { label: t("app.menuNewPage"), disabled: closed, onClick: () => void createPage(null) },
      { label: t("app.menuNewFolder"), disabled: closed, onClick: () => void createFolder(null) },
    ];
  }, [createFolder, createPage]);

  const frameMenuItems = useCallback((): MenuItem[] => {
    const t = translateCurrent;
    return [
      {
        label: t(settingsRef.current.sidebarCollapsed ? "app.menuExpandSidebar" : "app.menuCollapseSidebar"),
        onClick: flipSidebar,
      },
    ];
  }, [flipSidebar]);

  const onRootContextMenu = (event: ReactMouseEvent) => {
    if (event.shiftKey || event.defaultPrevented) return;
    event.preventDefault();
    openContextMenu(event.clientX, event.clientY, frameMenuItems());
  };

  // Effects: start, search, view state, appearance.

  useEffect(() => {
    const last = localStorage.getItem(LAST_WORKSPACE_KEY);
    if (last !== null && last !== "") void openWorkspaceAt(last);
    // Runs once, after the first render.
  }, []);

  useEffect(() => {
    if (workspacePath === null || query.trim() === "") {
      setResults([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      searchPages(workspacePath, query).then(
        (hits) => current && setResults(hits),
        (reason) => {
          console.error("search failed", reason);
          if (current) setResults([]);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [query, workspacePath]);

  useEffect(() => {
    if (workspacePath !== null) saveWorkspaceState(workspacePath, { selectedId, collapsed: [...collapsed] });
  }, [workspacePath, selectedId, collapsed]);

  useEffect(() => watchSystemColorScheme(setSystemPrefersDark), []);

  const bodyClasses = bodyClassName(settings, effectiveTheme);
  useEffect(() => {
    document.body.className = bodyClasses;
  }, [bodyClasses]);

  // Derived values, recomputed when the manifest changes.
  const pages = manifest?.pages;
  const pageList = useMemo(
    () => (pages ? collectPages(pages).map((node) => ({ id: node.id, title: node.title, icon: node.icon })) : []),
    [pages],
  );
  const pageLinks = useMemo((): PageLinks => {
    const targets = new Map(pageList.map((page) => [page.id, { title: page.title, icon: page.icon }]));
    return { openPage: (id) => void openPage(id), lookup: (id) => targets.get(id) ?? null };
  }, [pageList, openPage]);
  const tags = useMemo(() => (pages ? countTags(pages) : []), [pages]);
  const pageCount = pageList.length;
  const trash = manifest?.trash;
  const binPageIds = useMemo(() => new Set((trash ?? []).flatMap((entry) => collectPageIds(entry.node))), [trash]);
  const visibleResults = useMemo(() => results.filter((hit) => !binPageIds.has(hit.id)), [results, binPageIds]);

  const openNode = selectedId !== null && pages ? findNode(pages, selectedId) : null;
  const editorSession = session.current;
  const editorPageId = selectedId;

  const spelling = spellcheckAttributes(settings.spellcheck);

  function mainColumn() {
    if (workspacePath === null || manifest === null) {
      return (
        <div className="placeholder welcome">
          <h1 className="text-2xl font-semibold">Quorvel Docs</h1>
          <p>{translateCurrent("app.welcomeText")}</p>
          <button type="button" className="open-workspace rounded-md bg-primary px-4 py-2 text-primary-foreground" onClick={() => void chooseWorkspace()}>
            {translateCurrent("app.openWorkspace")}
          </button>
        </div>
      );
    }
    if (selectedId === null) {
      return (
        <div className="placeholder select-page">
          <p>{translateCurrent("app.selectPage")}</p>
          {manifest.pages.length === 0 && (
            <button type="button" className="create-page flex items-center gap-1.5 rounded-md border border-border px-3 py-1.5" onClick={() => void createPage(null)}>
              <Plus className="size-4" />
              {translateCurrent("app.createPage")}
            </button>
          )}
        </div>
      );
    }
    if (!pageReady) return <div className="placeholder loading">{translateCurrent("common.loading")}</div>;
    if (unsupportedTypes !== null) {
      return (
        <div className="placeholder unsupported">
          <h2 className="text-lg font-semibold">{translateCurrent("app.unsupportedTitle")}</h2>
          <p>
            {translateCurrent("app.unsupportedBody", {
              types: unsupportedTypes.join(", "),
              version: manifest.minAppVersion ?? "",
            })}
          </p>
        </div>
      );
    }
    return (
      <ErrorBoundary resetKey={selectedId}>
        <div className="editor-wrap" style={{ maxWidth: pageMaxWidth(settings.width) }}>
          {openNode !== null && (
            <PageHeader
              node={openNode}
              workspacePath={workspacePath}
              allTags={tags.map((entry) => entry.tag)}
              onSetIcon={(icon) => void setPageIcon(openNode.id, icon ?? undefined)}
              onPickCover={() => void pickCover(openNode.id)}
              onRemoveCover={() => void removeCover(openNode.id)}
              onSetTags={(next) => void setPageTags(openNode.id, next)}
            />
          )}
          <Suspense fallback={null}>
            <PageLinkContext.Provider value={pageLinks}>
            <Editor
              key={`${selectedId}:${language}`}
              initialContent={initialContent}
              onSave={(blocks) => persistPage(editorPageId!, blocks, editorSession)}
              saveNowRef={editorSaveNow}
              pages={pageList}
              pageId={selectedId}
              mdPaste={settings.mdPasteBehavior}
              theme={effectiveTheme}
              autoFocus={autoFocus}
              onAutoFocused={() => setAutoFocus(false)}
            />
            </PageLinkContext.Provider>
          </Suspense>
          <BacklinksPanel
            workspacePath={workspacePath}
            pageId={selectedId}
            refreshKey={refreshKey}
            hiddenIds={binPageIds}
            onOpen={(id) => void openPage(id)}
          />
        </div>
      </ErrorBoundary>
    );
  }

  return (
    <LanguageProvider value={language}>
      <div
        className={rootClassName(settings, effectiveTheme, { isMac: IS_MAC, isFullscreen: false })}
        style={rootStyle(settings)}
        spellCheck={spelling.spellCheck}
        lang={spelling.lang}
        onContextMenu={onRootContextMenu}
      >
        <TopBar
          workspaceOpen={workspacePath !== null}
          workspaceName={workspacePath === null ? null : baseName(workspacePath)}
          pageCount={pageCount}
          sidebarCollapsed={settings.sidebarCollapsed}
          zoom={settings.zoom}
          theme={settings.theme}
          effectiveTheme={effectiveTheme}
          onOpenWorkspace={() => void chooseWorkspace()}
          onToggleSidebar={flipSidebar}
          onZoom={(zoom) => changeSettings({ ...settingsRef.current, zoom })}
          onTheme={(theme) => changeSettings({ ...settingsRef.current, theme })}
        />
        <div className="frame-row flex min-h-0 flex-1 gap-2">
          <Sidebar
            workspacePath={workspacePath}
            manifest={manifest}
            selectedId={selectedId}
            boxCollapsed={settings.sidebarCollapsed}
            width={settings.sidebarWidth}
            onToggleBox={flipSidebar}
            onWidthChange={(sidebarWidth) => changeSettings({ ...settingsRef.current, sidebarWidth })}
            collapsed={collapsed}
            autoRenameId={autoRenameId}
            query={query}
            results={visibleResults}
            tags={tags}
            activeTag={activeTag}
            workspaces={workspaces}
            trash={manifest?.trash ?? []}
            onOpenWorkspace={() => void chooseWorkspace()}
            onSwitchWorkspace={(path) => void switchWorkspace(path)}
            onForgetWorkspace={forgetRecentWorkspace}
            onSelect={selectNode}
            onToggleExpand={toggleCollapsed}
            onSelectResult={(id) => void openPage(id)}
            onQueryChange={changeQuery}
            onSelectTag={selectTag}
            onNewPage={(parentId) => void createPage(parentId)}
            onNewFolder={(parentId) => void createFolder(parentId)}
            onRename={(id, title) => void renameTreeNode(id, title)}
            onDelete={(id) => void moveToBin(id)}
            onMove={(dragged, target, position) => void moveTreeNode(dragged, target, position)}
            onRestore={(id) => void restoreFromBin(id)}
            onDeleteForever={(id) => void deleteForever(id)}
            onEmptyTrash={() => void emptyBin()}
            onContextMenu={openNodeMenu}
            onWorkspaceContextMenu={(x, y) => openContextMenu(x, y, workspaceMenuItems())}
          />
          <main className="main min-w-0 flex-1 overflow-y-auto">
            {errorBar !== null && (
              <div className="error-bar" role="alert" onClick={() => setErrorBar(null)}>
                {errorBar} {translateCurrent("app.clickToDismiss")}
              </div>
            )}
            {mainColumn()}
          </main>
        </div>
        {contextMenu !== null && (
          <ContextMenu x={contextMenu.x} y={contextMenu.y} items={contextMenu.items} onClose={() => setContextMenu(null)} />
        )}
      </div>
    </LanguageProvider>
  );
}
