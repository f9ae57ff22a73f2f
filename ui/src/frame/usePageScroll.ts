import { useLayoutEffect, useRef, type RefObject } from "react";
import { type BlockPlace, placeAtTop, scrollToPlace } from "../editor/blockPlace";

// How many frames an opened page may stay the same height before the place it was left at is given up: a long
// page goes in by pieces for many seconds, and the place is taken again as long as it grows.
const QUIET_FRAMES = 60;
const USER_SCROLLS = ["wheel", "keydown", "pointerdown", "touchstart"] as const;
const TOP: BlockPlace = { blockId: null, offset: 0, scrollTop: 0 };

/**
 * The page column's scroll position follows the page shown: a page opens at its top, or where it was left when
 * it was shown last in this window. `shownKey` differs for every page read; `pageId` is null without a page.
 */
export function usePageScroll(column: RefObject<HTMLElement | null>, pageId: string | null, shownKey: string): void {
  const leftAt = useRef(new Map<string, BlockPlace>());

  // biome-ignore lint/correctness/useExhaustiveDependencies: the key names the page read, which the id alone does not.
  useLayoutEffect(() => {
    const main = column.current;
    if (main === null || pageId === null) return;
    const wanted = leftAt.current.get(pageId) ?? TOP;
    // The editor draws the page after this: the place is taken again until the page is tall enough for it,
    // unless the user scrolls first. The column's own scrolls meanwhile are not a place the user left.
    let restoring = !scrollToPlace(main, wanted);
    let quietFrames = 0;
    let height = main.scrollHeight;
    let frame = 0;
    const restore = () => {
      restoring = !scrollToPlace(main, wanted);
      if (!restoring) return;
      quietFrames = main.scrollHeight === height ? quietFrames + 1 : 0;
      height = main.scrollHeight;
      if (quietFrames < QUIET_FRAMES) frame = requestAnimationFrame(restore);
      else restoring = false;
    };
    if (restoring) frame = requestAnimationFrame(restore);
    const stopRestoring = () => {
      cancelAnimationFrame(frame);
      restoring = false;
    };
    const record = () => {
      if (!restoring) leftAt.current.set(pageId, placeAtTop(main));
    };
    for (const kind of USER_SCROLLS) main.addEventListener(kind, stopRestoring, { passive: true });
    main.addEventListener("scroll", record, { passive: true });
    return () => {
      stopRestoring();
      for (const kind of USER_SCROLLS) main.removeEventListener(kind, stopRestoring);
      main.removeEventListener("scroll", record);
    };
  }, [column, pageId, shownKey]);
}
