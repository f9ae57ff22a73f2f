import { useCallback, useMemo, useRef, type RefObject } from "react";

export interface PageSaves {
  /** Runs the step after the saves queued before it for the same page of the same workspace. */
  enqueueSave: (path: string, id: string, step: () => Promise<void>) => Promise<void>;
  /** The saves queued for a page, which a read of it waits for; undefined when none is pending. */
  pendingSaves: (path: string, id: string) => Promise<void> | undefined;
  /** Filled by the open editor with its save of a pending change. */
  editorSaveNow: RefObject<(() => void) | null>;
  /** Saves the open editor's pending change, before anything that closes the editor. */
  saveEditorNow: () => void;
}

function saveKey(path: string, id: string): string {
  return `${path}\n${id}`;
}

/** The queue of page saves: one after another per page, so a later read never overtakes a save. */
export function usePageSaves(): PageSaves {
  const chains = useRef(new Map<string, Promise<void>>());
  const editorSaveNow = useRef<(() => void) | null>(null);

  const enqueueSave = useCallback((path: string, id: string, step: () => Promise<void>): Promise<void> => {
    const key = saveKey(path, id);
    // A failed save was reported to its own caller; it never holds back the saves queued after it.
    const next = (chains.current.get(key) ?? Promise.resolve()).catch(() => undefined).then(step);
    chains.current.set(key, next);
    const forget = () => {
      if (chains.current.get(key) === next) chains.current.delete(key);
    };
    next.then(forget, forget);
    return next;
  }, []);

  const pendingSaves = useCallback((path: string, id: string) => chains.current.get(saveKey(path, id)), []);
  const saveEditorNow = useCallback(() => editorSaveNow.current?.(), []);

  return useMemo(
    () => ({ enqueueSave, pendingSaves, editorSaveNow, saveEditorNow }),
    [enqueueSave, pendingSaves, saveEditorNow],
  );
}
