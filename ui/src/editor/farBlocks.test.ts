import { afterEach, describe, expect, it } from "vitest";
import { TextSelection } from "prosemirror-state";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { farBlocks } from "./farBlocks";
import type { EditorPartialBlock, QuorvelEditor } from "./schema";

// jsdom lays nothing out, so no block is ever near the view here: what is drawn is what the selection asks for.

afterEach(unmountEditors);

const paragraphs = (from: number, count: number): EditorPartialBlock[] =>
  Array.from({ length: count }, (_, i) => ({ id: `b${from + i}`, type: "paragraph", content: `Block ${from + i}` }));

/** The top-level elements of the editor before the package's trailing block: a block id, or "stand-in". */
function shown(editor: QuorvelEditor): string[] {
  const group = editor.prosemirrorView.dom.firstElementChild!;
  return [...group.children]
    .slice(0, -1)
    .map((element) =>
      element.classList.contains("far-block") ? "stand-in" : (element.getAttribute("data-id") ?? "?"),
    );
}

/** A page of `count` blocks whose last 600 went in after it opened, as a long paste puts them. */
function pastedPage(count: number): QuorvelEditor {
  const editor = mountEditor(paragraphs(0, count - 600), [farBlocks]);
  editor.insertBlocks(paragraphs(count - 600, 600), `b${count - 601}`, "after");
  return editor;
}

function select(editor: QuorvelEditor, id: string): void {
  const view = editor.prosemirrorView;
  let at = -1;
  view.state.doc.descendants((node, pos) => {
    if (at < 0 && node.attrs.id === id) at = pos + 2;
    return at < 0;
  });
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, at)));
}

describe("blocks of a long page far from the view", () => {
  it("stand in for the blocks put in once the page is long, while the document keeps every block", () => {
    const editor = pastedPage(2500);
    const elements = shown(editor);
    expect(elements).toHaveLength(2500);
    expect(elements.slice(0, 1900).every((element) => element !== "stand-in")).toBe(true);
    expect(elements.slice(1900).filter((element) => element === "stand-in")).toHaveLength(600);
    expect(editor.document.map((block) => block.id)).toEqual(paragraphs(0, 2500).map((block) => block.id));
  });

  it("are drawn when the selection comes into them, and stay drawn when it leaves", () => {
    const editor = pastedPage(2500);
    select(editor, "b2200");
    expect(shown(editor)[2200]).toBe("b2200");
    expect(editor.prosemirrorView.dom.querySelector('[data-id="b2200"]')?.textContent).toBe("Block 2200");
    select(editor, "b0");
    expect(shown(editor)[2200]).toBe("b2200");
    expect(shown(editor)[2201]).toBe("stand-in");
  });

  it("are all drawn once the page is short again", () => {
    const editor = pastedPage(2500);
    editor.removeBlocks(paragraphs(0, 1000).map((block) => block.id!));
    expect(shown(editor)).toEqual(paragraphs(1000, 1500).map((block) => block.id));
  });
});
