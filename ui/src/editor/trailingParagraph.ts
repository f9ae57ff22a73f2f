import { createExtension } from "@blocknote/core";
import type { Node as PMNode } from "prosemirror-model";
import { Plugin, PluginKey } from "prosemirror-state";

// The editor package only draws a stand-in below the last block, so a page was stored without the empty
// paragraph that gives the writer a place after a table, a picture or a diagram. After every change of the
// document this keeps a real empty paragraph at its end. A page as it was read is left alone until it is changed,
// so opening a page never saves it.

function endsInEmptyParagraph(doc: PMNode): boolean {
  const last = doc.firstChild?.lastChild;
  const content = last?.firstChild;
  return last?.type.name === "blockContainer" && content?.type.name === "paragraph" && content.content.size === 0;
}

export function trailingParagraph() {
  return createExtension({
    key: "trailing-paragraph",
    prosemirrorPlugins: [
      new Plugin({
        key: new PluginKey("trailing-paragraph"),
        appendTransaction: (transactions, _old, state) => {
          if (!transactions.some((tr) => tr.docChanged) || endsInEmptyParagraph(state.doc)) return null;
          const { blockContainer, paragraph } = state.schema.nodes;
          // The end of the top-level block group, just inside the document's closing edge.
          return state.tr.insert(state.doc.content.size - 1, blockContainer.create(null, paragraph.create()));
        },
      }),
    ],
  });
}
