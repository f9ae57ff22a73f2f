import { createExtension } from "@blocknote/core";
import { Selection, TextSelection } from "prosemirror-state";
import { finishLoading } from "./pieceLoading";
import type { QuorvelEditor } from "./schema";

// Ctrl+Home and Ctrl+End go to the page's start and end, with Shift extending the selection there. The browser's
// own moves stop at the last block on screen, which is not the page's end while a long page still loads: the end
// is reached once all of it is in.
function moveToPageEnd(editor: QuorvelEditor, end: "start" | "end", extend: boolean): boolean {
  if (end === "end") finishLoading(editor);
  const view = editor.prosemirrorView;
  if (view === undefined) return false;
  const { state } = view;
  const target = end === "end" ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
  const selection = extend ? TextSelection.between(state.selection.$anchor, target.$head) : target;
  view.dispatch(state.tr.setSelection(selection).scrollIntoView());
  return true;
}

export const pageEndKeys = createExtension({
  key: "page-end-keys",
  keyboardShortcuts: {
    "Mod-Home": ({ editor }) => moveToPageEnd(editor as QuorvelEditor, "start", false),
    "Mod-End": ({ editor }) => moveToPageEnd(editor as QuorvelEditor, "end", false),
    "Shift-Mod-Home": ({ editor }) => moveToPageEnd(editor as QuorvelEditor, "start", true),
    "Shift-Mod-End": ({ editor }) => moveToPageEnd(editor as QuorvelEditor, "end", true),
  },
});
