import { useCallback, useMemo, useRef, useState, type RefObject } from "react";
import { readPage, saveManifest } from "../bridge/commands";
import type { Manifest } from "../lib/records";
import { translateCurrent } from "../i18n";
import { type PageBlock, pageText, parsePageContent } from "../content/pageFile";
import { allowedBlocks } from "../content/markRules";
import { useLatest } from "../hooks/useLatest";
import { manifestAfterSave, savePageFile } from "./pageSave";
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

/**
 * The page the column shows. It stays on screen while the next page is read, so a page switch draws the page
 * column once, when the new page is in.
 */
export interface ShownPage {
  id: string;
  /** The workspace the page was read from; its saves go there. */
  target: Session;
  /** Differs for every read, so a page read again is drawn afresh. */
  serial: number;
  /** The blocks read, replaced by every later save of the page; absent for an empty page. */
  content: PageBlock[] | undefined;
  unsupportedTypes: string[] | null;
}

export interface OpenPage {
  /** The page chosen last, shown in the tree at once. */
  selectedId: string | null;
  /** The open page's id for handlers that run later. */
  selectedRef: RefObject<string | null>;
  /** Null before the first page is read, and after a read failed. */
  shown: ShownPage | null;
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

/** The page's text once the saves queued for it are done. */
async function readAfterSaves(saves: PageSaves, path: string, id: string): Promise<string> {
  try {
    await saves.pendingSaves(path, id);
  } catch {
    // A failed save was reported already; the page is read as it is on disk.
  }
  return readPage(path, id);
}

/** The open page: reading it (only the latest request's answer counts) and saving what the editor reports. */
export function useOpenPage(options: OpenPageOptions): OpenPage {
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [shown, setShown] = useState<ShownPage | null>(null);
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
      // The page before stays no longer than the read that failed: the column says it is loading.
      const failed = (reason: unknown) => {
        setShown(null);
        showError(reason);
      };
      saves.saveEditorNow();
      const sequence = ++openSequence.current;
      // The read goes out before the frame draws the new selection, so the core answers while it draws.
      const reading = readAfterSaves(saves, target.path, id);
      selectedRef.current = id;
      setSelectedId(id);
      // A page of another workspace never stays on screen while this one is read.
      setShown((current) => (current !== null && current.target !== target ? null : current));
      onOpening();
      let text: string;
      try {
        text = await reading;
      } catch (reason) {
        if (sequence === openSequence.current) failed(reason);
        return;
      }
      if (sequence !== openSequence.current) return;
      let blocks: PageBlock[] | null;
      let unsupported: string[] | null;
      try {
        // A stored item the editor refuses (code in a link, bold code) is shown as the page format allows it;
        // the page file stays as it is until the page is edited.
        const stored = parsePageContent(text);
        blocks = stored === null ? null : allowedBlocks(stored);
        // The check reads the editor's schema, which loads with the editor when the first page opens.
        unsupported =
          blocks === null ? null : (await import("../editor/unsupportedTypes")).findUnsupportedTypes(blocks);
      } catch (reason) {
        if (sequence === openSequence.current) failed(reason);
        return;
      }
      if (sequence !== openSequence.current) return;
      setShown({ id, target, serial: sequence, content: blocks ?? undefined, unsupportedTypes: unsupported });
    },
    [latest, selectedRef],
  );

  const closePage = useCallback(() => {
    openSequence.current++;
    selectedRef.current = null;
    setSelectedId(null);
    setShown(null);
  }, [selectedRef]);

  const persistPage = useCallback(
    (id: string, blocks: PageBlock[], target: Session | null) => {
      setShown((current) =>
        current !== null && current.id === id && current.target === target ? { ...current, content: blocks } : current,
      );
      if (target === null) return;
      const { saves, commitManifest, showError } = latest.current;
      const { manifest, title } = manifestAfterSave(target.manifest, id, blocks, translateCurrent("app.untitled"));
      const manifestChanged = manifest !== target.manifest;
      if (manifestChanged) commitManifest(target, manifest);
      const file = pageText(title, blocks);
      // The manifest goes first: after a failed manifest save the page is not written either.
      void savePageFile(saves, target.path, id, async () => {
        if (manifestChanged) await saveManifest(target.path, manifest);
        return file;
      }).then(() => setRefreshKey((key) => key + 1), showError);
    },
    [latest],
  );

  return useMemo(
    () => ({
      selectedId,
      selectedRef,
      shown,
      autoFocus,
      setAutoFocus,
      refreshKey,
      openPage,
      closePage,
      persistPage,
    }),
    [selectedId, selectedRef, shown, autoFocus, refreshKey, openPage, closePage, persistPage],
  );
}
