import { useCallback, useMemo, useState } from "react";
import { translateCurrent } from "../i18n/translate";

// An import that runs longer than a second says how far it has come, in a line above the page: first that it
// runs (while files are read and converted), then how many of its pages are saved.

export const PROGRESS_DELAY_MS = 1000;

export interface ImportTracker {
  /** `done` of the import's `total` pages are saved. */
  pages: (done: number, total: number) => void;
  /** The import is over, done or failed: the line goes. */
  end: () => void;
}

/** Tracks one import; `show` receives the line's text once the import has run a second, and null at its end. */
export function trackImport(show: (text: string | null) => void): ImportTracker {
  let latest = translateCurrent("app.importing");
  let shown = false;
  const timer = setTimeout(() => {
    shown = true;
    show(latest);
  }, PROGRESS_DELAY_MS);
  return {
    pages: (done, total) => {
      latest = translateCurrent("app.importingPages", { done, total });
      if (shown) show(latest);
    },
    end: () => {
      clearTimeout(timer);
      if (shown) show(null);
    },
  };
}

export interface ImportProgress {
  /** The line shown, or null. */
  text: string | null;
  start: () => ImportTracker;
}

export function useImportProgress(): ImportProgress {
  const [text, setText] = useState<string | null>(null);
  const start = useCallback(() => trackImport(setText), []);
  return useMemo(() => ({ text, start }), [text, start]);
}
