import { useCallback, useMemo, useRef, useState, type RefObject } from "react";
import { readPage, saveManifest, savePage } from "../lib/commands";
import { findNode, renameNode } from "../lib/pageTree";
import type { Manifest } from "../lib/records";
import { collectPageLinks, indexText } from "../lib/indexInputs";
import { translateCurrent } from "../i18n";
import { parsePageContent, type PageBlock } from "../editor/pageContent";
import { nextMinAppVersion, titleFromBlocks } from "../components/pageSave";
import { useLatest } from "../hooks/useLatest";
import type { PageSaves } from "./usePageSaves";
import type { Session, SessionRef } from "./session";

export interface OpenPageOptions {
  session: SessionRef;
  saves: PageSaves;
  commitManifest: (target: Session, next: Manifest) => void;
  showError: (reason: unknown) => void;
  /** Runs when a page starts opening: the search query is cleared. */
  onOpening: () => void;
}

export interface OpenPage {
  selectedId: string | null;
  /** The open page's id for handlers that run later. */
  selectedRef: RefObject<string | null>;
  pageReady: boolean;
  /** The blocks read when the page opened, replaced by every later save of it; absent for an empty page. */
  initialContent: PageBlock[] | undefined;
  unsupportedTypes: string[] | null;
  /** The next editor takes the keyboard focus. */
  autoFocus: boolean;
  setAutoFocus: (focus: boolean) => void;
  /** Raised by every page save, so the backlinks panel asks again. */
  refreshKey: number;
  openPage: (id: string) => Promise<void>;
  /** No page is open; an answer of a page read still on its way is dropped. */
  closePage: () => void;
  /** Saves a page the editor reports, into the workspace the page was opened in. */
  persistPage: (id: string, blocks: PageBlock[], target: Session | null) => void;
}

/** The open page: reading it (only the latest request's answer counts) and saving what the editor reports. */
export function useOpenPage(options: OpenPageOptions): OpenPage {
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [pageReady, setPageReady] = useState(false);
  const [initialContent, setInitialContent] = useState<PageBlock[] | undefined>(undefined);
  const [unsupportedTypes, setUnsupportedTypes] = useState<string[] | null>(null);
  const [autoFocus, setAutoFocus] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const selectedRef = useLatest(selectedId);
  const openSequence = useRef(0);
  const latest = useLatest(options);

  const openPage = useCallback(
    async (id: string) => {
      const { session, saves, showError, onOpening } = latest.current;
      const target = session.current;
      if (target === null) return;
      saves.saveEditorNow();
      const sequence = ++openSequence.current;
      selectedRef.current = id;
      setSelectedId(id);
      setPageReady(false);
      onOpening();
      try {
        await saves.pendingSaves(target.path, id);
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
        // The check reads the editor's schema, which loads with the editor when the first page opens.
        unsupported = blocks === null ? null : (await import("../editor/unsupportedTypes")).findUnsupportedTypes(blocks);
      } catch (reason) {
        if (sequence === openSequence.current) showError(reason);
        return;
      }
      if (sequence !== openSequence.current) return;
      setUnsupportedTypes(unsupported);
      setInitialContent(blocks ?? undefined);
      setPageReady(true);
    },
    [latest, selectedRef],
  );

  const closePage = useCallback(() => {
    openSequence.current++;
    selectedRef.current = null;
    setSelectedId(null);
    setPageReady(false);
  }, [selectedRef]);

  const persistPage = useCallback(
    (id: string, blocks: PageBlock[], target: Session | null) => {
      if (id === selectedRef.current) setInitialContent(blocks);
      if (target === null) return;
      const { saves, commitManifest, showError } = latest.current;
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
      void saves.enqueueSave(target.path, id, async () => {
        try {
          if (manifestChanged) await saveManifest(target.path, next);
          await savePage(target.path, id, content, title, indexText(blocks), collectPageLinks(blocks));
          setRefreshKey((key) => key + 1);
        } catch (reason) {
          showError(reason);
        }
      });
    },
    [latest, selectedRef],
  );

  return useMemo(
    () => ({
      selectedId,
      selectedRef,
      pageReady,
      initialContent,
      unsupportedTypes,
      autoFocus,
      setAutoFocus,
      refreshKey,
      openPage,
      closePage,
      persistPage,
    }),
    [selectedId, selectedRef, pageReady, initialContent, unsupportedTypes, autoFocus, refreshKey, openPage, closePage, persistPage],
  );
}
