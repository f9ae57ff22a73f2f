/** One entry of a context menu: an action, a separator line (`sep`) or a sub-menu (`children`). */
export interface MenuItem {
  label: string;
  onClick?: () => void;
  disabled?: boolean;
  danger?: boolean;
  children?: MenuItem[];
  sep?: boolean;
}

export interface MenuState {
  x: number;
  y: number;
  items: MenuItem[];
}

// A menu is at most this wide and each entry this tall, which keeps an opened menu inside the window.
const MENU_WIDTH = 200;
const MENU_CHROME = 40;
const ITEM_HEIGHT = 32;
const EDGE = 4;

/**
 * Where a menu of this size opened at a pointer position is drawn, in the page's own zoomed coordinates: the
 * pointer position divided by the zoom, pulled back so the menu stays inside the window.
 */
export function placeMenu(
  x: number,
  y: number,
  zoom: number,
  windowWidth: number,
  windowHeight: number,
  size: { width: number; height: number },
): { x: number; y: number } {
  return {
    x: Math.max(EDGE, Math.min(x / zoom, windowWidth / zoom - size.width)),
    y: Math.max(EDGE, Math.min(y / zoom, windowHeight / zoom - size.height)),
  };
}

/** Where the frame's context menu of `itemCount` entries opened at a pointer position is drawn. */
export function clampMenuPosition(
  x: number,
  y: number,
  itemCount: number,
  zoomPercent: number,
  windowWidth: number,
  windowHeight: number,
): { x: number; y: number } {
  const size = { width: MENU_WIDTH, height: MENU_CHROME + ITEM_HEIGHT * itemCount };
  return placeMenu(x, y, zoomPercent / 100, windowWidth, windowHeight, size);
}
