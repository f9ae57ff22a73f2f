import type { QuorvelEditor } from "./schema";

/**
 * Puts the text cursor at the end of the first block and focuses the editor, as a new or opened page asks,
 * unless the editor has the focus already: the user got there first (on a busy machine the frame this runs
 * in may come after the first keys), and the cursor stays where the typing put it.
 */
export function focusAtStart(editor: QuorvelEditor): void {
  if (editor.isFocused()) return;
  const first = editor.document[0];
  if (first) editor.setTextCursorPosition(first, "end");
  editor.focus();
}
