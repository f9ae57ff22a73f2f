// How an open menu goes away. Escape, a press outside it, a resize and any right click close it. A right
// click on a tree row, on the sidebar or in the editor then opens the menu of that place in its stead; a
// right click anywhere else only closes the menu. Every menu of the frame (the context menu, the editor's
// block menu) follows the same rule through `useMenuDismiss`.

import { useEffect, type RefObject } from "react";
import { useDismiss } from "../hooks/useDismiss";
import { useLatest } from "../hooks/useLatest";

/** The places whose right click opens a menu of their own, replacing an open one. */
export const OWN_MENU_PLACES = ".tree-row, .sidebar, .editor-dnd";

/** Whether a right click on this target opens the menu of its place while another menu is open. */
export function opensOwnMenu(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(OWN_MENU_PLACES) !== null;
}

function swallow(event: Event): void {
  event.preventDefault();
  event.stopPropagation();
}

/**
 * A right press reaches the page before its context-menu event, and closing the menu on the press removes
 * the menu (and its listeners) before that event comes. So the press decides: when it lands where no menu
 * of its own opens, the next context-menu event is swallowed, unless another press starts first.
 */
function swallowNextContextMenu(): void {
  const onContextMenu = (event: Event) => {
    swallow(event);
    stop();
  };
  const stop = () => {
    window.removeEventListener("contextmenu", onContextMenu, true);
    window.removeEventListener("mousedown", stop, true);
  };
  window.addEventListener("contextmenu", onContextMenu, true);
  // Added while a press is being dispatched, this listener first hears the next press.
  window.addEventListener("mousedown", stop, true);
}

export function useMenuDismiss(panelRef: RefObject<HTMLElement | null>, onClose: () => void): void {
  useDismiss(panelRef, onClose);
  const latest = useLatest(onClose);
  useEffect(() => {
    const outside = (event: Event) => !(event.target instanceof Node && panelRef.current?.contains(event.target));
    const press = (event: MouseEvent) => {
      if (event.button === 2 && outside(event) && !opensOwnMenu(event.target)) swallowNextContextMenu();
    };
    // Seen in the capture phase, before a row's handler opens the menu that replaces this one. A context-menu
    // event that came without a press (the keyboard's menu key) is decided here.
    const rightClick = (event: MouseEvent) => {
      if (!outside(event)) return;
      latest.current();
      if (!opensOwnMenu(event.target)) swallow(event);
    };
    const resize = () => latest.current();
    window.addEventListener("mousedown", press, true);
    window.addEventListener("contextmenu", rightClick, true);
    window.addEventListener("resize", resize);
    return () => {
      window.removeEventListener("mousedown", press, true);
      window.removeEventListener("contextmenu", rightClick, true);
      window.removeEventListener("resize", resize);
    };
  }, [latest, panelRef]);
}
