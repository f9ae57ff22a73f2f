import { useCallback, useEffect, useMemo, useState } from "react";
import { searchPages } from "../bridge/commands";
import type { SearchHit } from "../lib/records";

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

/** The sidebar's search: the query, its hits 200 ms after the last keystroke, and the active tag. */
export function useSearch(workspacePath: string | null): Search {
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

  return useMemo(
    () => ({ query, results, activeTag, changeQuery, selectTag }),
    [query, results, activeTag, changeQuery, selectTag],
  );
}
