import { useLayoutEffect, useRef, type RefObject } from "react";

// How many frames an opened page may take to grow tall enough for the place it was left at.
const RESTORE_FRAMES = 60;
const USER_SCROLLS = ["wheel", "keydown", "pointerdown", "touchstart"] as const;

/**
 * The page column's scroll position follows the page shown: a page opens at its top, or where it was left when
 * it was shown last in this window. `shownKey` differs for every page read; `pageId` is null without a page.
 */
export function usePageScroll(column: RefObject<HTMLElement | null>, pageId: string | null, shownKey: string): void {
  const leftAt = useRef(new Map<string, number>());

  // biome-ignore lint/correctness/useExhaustiveDependencies: the key names the page read, which the id alone does not.
  useLayoutEffect(() => {
    const main = column.current;
    if (main === null || pageId === null) return;
    const wanted = leftAt.current.get(pageId) ?? 0;
    main.scrollTop = wanted;
    // The editor draws the page after this: the place is taken again until the page is tall enough for it,
    // unless the user scrolls first.
    let frames = 0;
    let frame = 0;
    const restore = () => {
      main.scrollTop = wanted;
      if (Math.abs(main.scrollTop - wanted) >= 1 && ++frames < RESTORE_FRAMES) frame = requestAnimationFrame(restore);
    };
    if (Math.abs(main.scrollTop - wanted) >= 1) frame = requestAnimationFrame(restore);
    const stopRestoring = () => cancelAnimationFrame(frame);
    const record = () => leftAt.current.set(pageId, main.scrollTop);
    for (const kind of USER_SCROLLS) main.addEventListener(kind, stopRestoring, { passive: true });
    main.addEventListener("scroll", record, { passive: true });
    return () => {
      stopRestoring();
      for (const kind of USER_SCROLLS) main.removeEventListener(kind, stopRestoring);
      main.removeEventListener("scroll", record);
    };
  }, [column, pageId, shownKey]);
}
