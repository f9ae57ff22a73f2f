import type { EditorView } from "prosemirror-view";

// An editor without the focus leaves the page's selection where the web view keeps it. When the block that held
// it goes meanwhile (a paste chosen in a dialog replaces the empty block it was made in), the web view moves it
// onto the top-level block group, and from then on counts the group's children before that place for every
// block put into the group: a long insertion took ten times as long, and its time grew with the square of the
// page. The editor's own selection is kept, and drawn again when the editor takes the focus.

/** Takes the page's selection off the editor's top-level block group while the editor has no focus. */
export function releaseGroupSelection(view: EditorView): void {
  if (view.hasFocus()) return;
  const group = view.dom.firstElementChild;
  const selection = view.dom.ownerDocument.getSelection();
  if (group === null || selection === null) return;
  if (selection.anchorNode === group || selection.focusNode === group) selection.removeAllRanges();
}
