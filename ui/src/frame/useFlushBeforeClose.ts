import { useEffect } from "react";
import { commandsSettled } from "../bridge/host";

declare global {
  // Called by the host when the window is asked to close; the window goes once the promise settles.
  var quorvelFlushBeforeClose: (() => Promise<void>) | undefined;
}

function nextTask(): Promise<void> {
  return new Promise((done) => setTimeout(done, 0));
}

/**
 * Hands everything the window still holds to the core before it closes: the field being edited, the open
 * editor's pending change (the page and its title), and the writes after renders (the view state).
 */
export async function flushBeforeClose(saveEditorNow: () => void): Promise<void> {
  // A field being edited (a rename in the tree) commits as it loses the focus.
  const focused = document.activeElement;
  if (focused instanceof HTMLElement) focused.blur();
  saveEditorNow();
  // The renders and effects those changes start run before the last wait, and so do the saves they make.
  await nextTask();
  await commandsSettled();
  await nextTask();
  await commandsSettled();
}

/** Offers the host the flush of everything pending, for as long as the frame lives. */
export function useFlushBeforeClose(saveEditorNow: () => void): void {
  useEffect(() => {
    const flush = () => flushBeforeClose(saveEditorNow);
    globalThis.quorvelFlushBeforeClose = flush;
    return () => {
      if (globalThis.quorvelFlushBeforeClose === flush) globalThis.quorvelFlushBeforeClose = undefined;
    };
  }, [saveEditorNow]);
}
