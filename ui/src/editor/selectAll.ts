import { createExtension } from "@blocknote/core";
import { AllSelection } from "prosemirror-state";
import { finishLoading } from "./pieceLoading";
import type { QuorvelEditor } from "./schema";

/** Focuses the editor and selects all of its content, across blocks: the whole page, even while it loads. */
export function selectWholeDocument(editor: QuorvelEditor): void {
  finishLoading(editor);
  const view = editor.prosemirrorView;
  view.focus();
  view.dispatch(view.state.tr.setSelection(new AllSelection(view.state.doc)));
}

// The package's own Ctrl+A first selects the block of the cursor; a page is one document, so the first press
// selects all of it, even from inside a nested list item.
export const selectAllFix = createExtension({
  key: "select-all-fix",
  keyboardShortcuts: {
    "Mod-a": ({ editor }) => {
      selectWholeDocument(editor as QuorvelEditor);
      return true;
    },
  },
});
