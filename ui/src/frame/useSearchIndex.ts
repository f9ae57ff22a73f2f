// The search index's upkeep. Saves keep the index, and the core says when it does not hold every page file:
// a new index (after an archive import or a cloud restore), one moved aside because it could not be used,
// one of an earlier build. Only the web UI computes index inputs, so it rebuilds the index from the page files.
import { useCallback, useEffect, useRef, useState } from "react";
import type { SearchIndexNote } from "../components/sidebar/sidebarProps";
import { pageBlocksOrEmpty } from "../content/pageFile";
import { indexState, readPage, rebuildIndex } from "../bridge/commands";
import { errorText } from "../lib/errorText";
import { collectPageLinks, indexText } from "../lib/indexInputs";
import { collectPages } from "../lib/pageTree";
import type { IndexedPage, Manifest, PageNode } from "../lib/records";
import { type SessionRef, takeOpeningIndex } from "./session";

// Page files read at once, and after each such batch the progress is told, once the rebuild has taken this
// long: a small workspace's rebuild ends before a note would show, and the sidebar does not shift under
// the pointer.
const READS_IN_FLIGHT = 16;
const PROGRESS_AFTER_MS = 500;

/** Whether search can run in a workspace: its index as it was, rebuilt just now, or none to search. */
export type IndexReadiness = "ready" | "rebuilt" | "off";

export interface SearchIndex {
  note: SearchIndexNote | null;
  /** Settles whether search can run in the workspace, rebuilding its index first when it needs it. */
  ensure: (path: string) => Promise<IndexReadiness>;
}

function pagesOf(manifest: Manifest): PageNode[] {
  return [...collectPages(manifest.pages), ...collectPages((manifest.trash ?? []).map((entry) => entry.node))];
}

/** Every page file's index inputs; pages without a file have no row, as before their first save. */
async function readIndexInputs(
  path: string,
  nodes: readonly PageNode[],
  progress: (done: number) => boolean,
): Promise<IndexedPage[] | null> {
  const pages: IndexedPage[] = [];
  // A few reads in flight at once: each answer's trip back overlaps the core's reading of the next file.
  for (let start = 0; start < nodes.length; start += READS_IN_FLIGHT) {
    if (!progress(start)) return null;
    const batch = nodes.slice(start, start + READS_IN_FLIGHT);
    const texts = await Promise.all(batch.map((node) => readPage(path, node.id).catch(() => "")));
    for (const [index, text] of texts.entries()) {
      if (text === "") continue;
      const blocks = pageBlocksOrEmpty(text);
      pages.push({
        id: batch[index].id,
        title: batch[index].title,
        text: indexText(blocks),
        links: collectPageLinks(blocks),
      });
    }
  }
  return pages;
}

async function settleIndex(
  path: string,
  session: SessionRef,
  setNote: (note: SearchIndexNote | null) => void,
): Promise<IndexReadiness> {
  const current = () => session.current?.path === path;
  const tell = (note: SearchIndexNote | null) => current() && setNote(note);
  try {
    const state = takeOpeningIndex(session, path) ?? (await indexState(path));
    if (state.readOnly !== null) {
      tell({ kind: "readOnly", reason: state.readOnly });
      return "off";
    }
    if (state.unavailable !== null) {
      tell({ kind: "unavailable", reason: state.unavailable });
      return "off";
    }
    const setAside = state.setAside;
    if (!state.built) {
      const manifest = session.current?.manifest;
      if (!current() || manifest === undefined) return "off";
      const nodes = pagesOf(manifest);
      const started = performance.now();
      const pages = await readIndexInputs(path, nodes, (done) => {
        if (performance.now() - started >= PROGRESS_AFTER_MS) tell({ kind: "building", done, total: nodes.length });
        return current();
      });
      if (pages === null) return "off";
      await rebuildIndex(path, pages);
    }
    if (setAside !== null) tell({ kind: "setAside", name: setAside });
    else if (!state.built) tell(null);
    return state.built ? "ready" : "rebuilt";
  } catch (reason) {
    tell({ kind: "unavailable", reason: errorText(reason) });
    return "off";
  }
}

export function useSearchIndex(session: SessionRef, workspacePath: string | null): SearchIndex {
  const [note, setNote] = useState<SearchIndexNote | null>(null);
  // One settling at a time per workspace: searches typed during a rebuild wait for it.
  const running = useRef<{ path: string; settled: Promise<IndexReadiness> } | null>(null);

  const ensure = useCallback(
    (path: string): Promise<IndexReadiness> => {
      if (running.current?.path === path) return running.current.settled;
      const settled = settleIndex(path, session, setNote).finally(() => {
        if (running.current?.settled === settled) running.current = null;
      });
      running.current = { path, settled };
      return settled;
    },
    [session],
  );

  useEffect(() => {
    setNote(null);
    if (workspacePath !== null) void ensure(workspacePath);
  }, [workspacePath, ensure]);

  return { note, ensure };
}
