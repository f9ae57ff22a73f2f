import { createExtension } from "@blocknote/core";
import type { Node as PMNode } from "prosemirror-model";
import { type EditorState, Plugin, PluginKey, type Transaction } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

// The editor package only draws a stand-in below the last block, so a page was stored without the empty
// paragraph that gives the writer a place after a table, a picture or a diagram. After every change of the
// document this keeps a real empty paragraph at its end. A page as it was read is left alone until it is changed,
// so opening a page never saves it. While a long page is still going into the editor a piece at a time, the end
// of the document is not the page's end: the paragraph waits until the last piece is in.

function endsInEmptyParagraph(doc: PMNode): boolean {
  const last = doc.firstChild?.lastChild;
  const content = last?.firstChild;
  return last?.type.name === "blockContainer" && content?.type.name === "paragraph" && content.content.size === 0;
}

function withTrailingParagraph(state: EditorState): Transaction | null {
  if (endsInEmptyParagraph(state.doc)) return null;
  const { blockContainer, paragraph } = state.schema.nodes;
  // The end of the top-level block group, just inside the document's closing edge.
  return state.tr.insert(state.doc.content.size - 1, blockContainer.create(null, paragraph.create()));
}

/** `held` answers true while the document's end is not yet the page's end. */
export function trailingParagraph(held: () => boolean = () => false) {
  return createExtension({
    key: "trailing-paragraph",
    prosemirrorPlugins: [
      new Plugin({
        key: new PluginKey("trailing-paragraph"),
        appendTransaction: (transactions, _old, state) =>
          !held() && transactions.some((tr) => tr.docChanged) ? withTrailingParagraph(state) : null,
      }),
    ],
  });
}

/** Adds the paragraph a change made while it was held asks for; an undo leaves it, as it is no change of the writer's. */
export function addTrailingParagraph(view: EditorView): void {
  const tr = withTrailingParagraph(view.state);
  if (tr !== null) view.dispatch(tr.setMeta("addToHistory", false));
}
