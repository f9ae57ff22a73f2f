import { useCallback, useMemo, useState } from "react";
import { clampMenuPosition, type MenuItem, type MenuState } from "../components/contextMenuPosition";
import { useLatest } from "../hooks/useLatest";

export interface ContextMenuControl {
  /** The menu on screen, or null; one at a time, a new one replaces it. */
  shown: MenuState | null;
  /** Opens a menu at a pointer position (client coordinates), kept inside the window. */
  openContextMenu: (x: number, y: number, items: MenuItem[]) => void;
  closeContextMenu: () => void;
}

/** The frame's one context menu. */
export function useContextMenu(zoomPercent: number): ContextMenuControl {
  const [shown, setShown] = useState<MenuState | null>(null);
  const zoom = useLatest(zoomPercent);

  const openContextMenu = useCallback(
    (x: number, y: number, items: MenuItem[]) => {
      const position = clampMenuPosition(x, y, items.length, zoom.current, window.innerWidth, window.innerHeight);
      setShown({ ...position, items });
    },
    [zoom],
  );
  const closeContextMenu = useCallback(() => setShown(null), []);

  return useMemo(() => ({ shown, openContextMenu, closeContextMenu }), [shown, openContextMenu, closeContextMenu]);
}
