import { useCallback, useEffect, useMemo, useState } from "react";
import { searchPages } from "../bridge/commands";
import type { SearchHit } from "../lib/records";
import type { IndexReadiness } from "./useSearchIndex";

const SEARCH_DELAY_MS = 200;

export interface Search {
  query: string;
  /** The last hits, bin pages included; the frame leaves those out where it shows them. */
  results: SearchHit[];
  activeTag: string | null;
  /** Sets the query; a query that is not blank clears the active tag. */
  changeQuery: (text: string) => void;
  /** Sets the active tag; a tag clears the query. */
  selectTag: (tag: string | null) => void;
}

// Each search first lets `ensureIndex` settle the workspace's index; where it says search cannot run, there are
// no hits. A search that found the index damaged has it set aside and answers from a new, empty one: the index
// is then rebuilt and the search asked again.
async function searchWithIndex(
  path: string,
  query: string,
  ensureIndex: (path: string) => Promise<IndexReadiness>,
): Promise<SearchHit[]> {
  if ((await ensureIndex(path)) === "off") return [];
  const hits = await searchPages(path, query);
  return (await ensureIndex(path)) === "rebuilt" ? searchPages(path, query) : hits;
}

/** The sidebar's search: the query, its hits 200 ms after the last keystroke, and the active tag. */
export function useSearch(
  workspacePath: string | null,
  ensureIndex: (path: string) => Promise<IndexReadiness>,
): Search {
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<SearchHit[]>([]);
  const [activeTag, setActiveTag] = useState<string | null>(null);

  const changeQuery = useCallback((text: string) => {
    setQuery(text);
    if (text.trim() !== "") setActiveTag(null);
  }, []);

  const selectTag = useCallback((tag: string | null) => {
    setActiveTag(tag);
    if (tag !== null) setQuery("");
  }, []);

  useEffect(() => {
    if (workspacePath === null || query.trim() === "") {
      setResults([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      searchWithIndex(workspacePath, query, ensureIndex).then(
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
  }, [query, workspacePath, ensureIndex]);

  return useMemo(
    () => ({ query, results, activeTag, changeQuery, selectTag }),
    [query, results, activeTag, changeQuery, selectTag],
  );
}
