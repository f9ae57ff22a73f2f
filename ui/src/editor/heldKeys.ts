import type { EditorView } from "prosemirror-view";

// A new page takes the keyboard only once it is written, read and its editor is made, which on a busy machine
// is well after the click: the first keys of its title went to the button that made it, or nowhere. From the
// click on, the keys that type (characters, Backspace, Enter) are held here and handed to the editor in order
// as it takes the focus. A click elsewhere ends the holding (what was held still goes to the title), and a page
// that never comes ends it after a while.

const HOLD_LIMIT_MS = 5000;
const HELD_NAMED_KEYS = new Set(["Backspace", "Enter"]);

let held: string[] | null = null;
let limit: ReturnType<typeof setTimeout> | null = null;

function holds(event: KeyboardEvent): boolean {
  if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return false;
  return event.key.length === 1 || HELD_NAMED_KEYS.has(event.key);
}

function onKeyDown(event: KeyboardEvent): void {
  if (held === null || !holds(event)) return;
  held.push(event.key);
  event.preventDefault();
  event.stopPropagation();
}

// A button with the focus acts on the release of Space: a held key does nothing where it was typed.
function onKeyUp(event: KeyboardEvent): void {
  if (held === null || !holds(event)) return;
  event.preventDefault();
  event.stopPropagation();
}

// The keys after a click go where the click put the focus.
function onPointerDown(): void {
  stopCapturing();
}

function stopCapturing(): void {
  window.removeEventListener("keydown", onKeyDown, true);
  window.removeEventListener("keyup", onKeyUp, true);
  window.removeEventListener("pointerdown", onPointerDown, true);
}

function stopHolding(): string[] {
  const keys = held ?? [];
  held = null;
  if (limit !== null) clearTimeout(limit);
  limit = null;
  stopCapturing();
  return keys;
}

/** Starts holding the keys typed until the next editor takes them (or `dropHeldKeys` is called). */
export function holdKeys(): void {
  // Keys held for a page asked for before are dropped: the latest page is the one being named.
  stopHolding();
  held = [];
  window.addEventListener("keydown", onKeyDown, true);
  window.addEventListener("keyup", onKeyUp, true);
  window.addEventListener("pointerdown", onPointerDown, true);
  limit = setTimeout(stopHolding, HOLD_LIMIT_MS);
}

/** Stops holding and forgets the keys: the page they were meant for did not come. */
export function dropHeldKeys(): void {
  stopHolding();
}

/** Stops holding and types the held keys into the view, as its own key handling would take them. */
export function typeHeldKeys(view: EditorView): void {
  for (const key of stopHolding()) {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
    if (view.someProp("handleKeyDown", (handle) => handle(view, event))) continue;
    const { from, to } = view.state.selection;
    if (key === "Backspace") {
      // What the browser would do itself: take the selection, or the character before the cursor in its block.
      if (from !== to) view.dispatch(view.state.tr.deleteSelection());
      else if (view.state.selection.$from.parentOffset > 0) view.dispatch(view.state.tr.delete(from - 1, from));
      continue;
    }
    if (key.length !== 1) continue;
    const insert = () => view.state.tr.insertText(key, from, to);
    if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, key, insert))) view.dispatch(insert());
  }
}
