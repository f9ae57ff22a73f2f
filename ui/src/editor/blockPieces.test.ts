import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import type { PageBlock } from "../content/pageFile";
import { withPendingPieces } from "./blockPieces";
import { appendBlocks, insertBlocksHere } from "./insertBlocks";
import type { QuorvelEditor } from "./schema";

afterEach(unmountEditors);

const LONG = 1500;
const paragraphs = (count: number) =>
  Array.from({ length: count }, (_, index) => ({ type: "paragraph", content: `p${index}` }));
// A block's text: its plain text content, or its text items joined.
const textOf = (block: PageBlock) =>
  typeof block.content === "string"
    ? block.content
    : Array.isArray(block.content)
      ? (block.content as { text?: string }[]).map((item) => item.text ?? "").join("")
      : "";
const texts = (editor: QuorvelEditor) => (editor.document as PageBlock[]).map(textOf);

function editorWith(...values: string[]): QuorvelEditor {
  return mountEditor(
    values.map((value, index) => ({
      id: `b${index}`,
      type: "paragraph",
      content: value === "" ? [] : [{ type: "text", text: value, styles: {} }],
    })),
  );
}

async function allIn(editor: QuorvelEditor, count: number): Promise<void> {
  const deadline = Date.now() + 20000;
  while (editor.prosemirrorState.doc.firstChild!.childCount < count) {
    if (Date.now() > deadline) throw new Error("the pieces did not all go in");
    await new Promise((done) => setTimeout(done, 10));
  }
}

/** The text of the text cursor's block, with "|" where the cursor stands. */
function caret(editor: QuorvelEditor): string {
  const { $from } = editor.prosemirrorState.selection;
  const text = $from.parent.textContent;
  return `${text.slice(0, $from.parentOffset)}|${text.slice($from.parentOffset)}`;
}

describe("long runs of blocks", () => {
  const expected = ["First", ...paragraphs(LONG).map((block) => block.content), "Last"];

  it("go in a piece at a time, in order, after the target, and one undo takes them all back", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    expect(editor.document.length).toBeLessThan(LONG + 2);
    await allIn(editor, LONG + 2);
    expect(texts(editor)).toEqual(expected);
    editor.undo();
    expect(texts(editor)).toEqual(["First", "Last"]);
  });

  it("leave the text cursor after what went in: the first piece at once, the last once it is in", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    expect(caret(editor)).toBe("p99|");
    await allIn(editor, LONG + 2);
    expect(caret(editor)).toBe(`p${LONG - 1}|`);
  });

  it("leave the text cursor where the writer put it while they went in", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    editor.setTextCursorPosition("b1", "start");
    await allIn(editor, LONG + 2);
    expect(caret(editor)).toBe("|Last");
  });

  it("replace an empty target and keep their order beside an append that comes meanwhile", async () => {
    const editor = editorWith("First", "", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b1");
    appendBlocks(editor, [{ type: "paragraph", content: "Dropped" }]);
    await allIn(editor, LONG + 3);
    expect(texts(editor)).toEqual([...expected, "Dropped"]);
  });

  it("are saved where they will go while they are still to come, also after a nested block", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    const saved = withPendingPieces(editor, editor.document as PageBlock[]);
    expect(editor.document.length).toBeLessThan(LONG + 2);
    expect(saved.map(textOf)).toEqual(expected);
    await allIn(editor, LONG + 2);
    expect(withPendingPieces(editor, editor.document as PageBlock[])).toEqual(editor.document);

    const nested = mountEditor([
      { id: "n0", type: "bulletListItem", content: "Item", children: [{ id: "n1", type: "paragraph", content: [] }] },
    ]);
    insertBlocksHere(nested, paragraphs(LONG), "n1");
    const [item] = withPendingPieces(nested, nested.document as PageBlock[]);
    expect((item.children as PageBlock[]).length).toBe(LONG);
  });

  it("keep following their block when blocks are put in before them meanwhile", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    // One later piece in, so that the next one has a place to go from.
    await new Promise((done) => setTimeout(done, 0));
    expect(editor.document.length).toBeGreaterThan(102);
    expect(editor.document.length).toBeLessThan(LONG + 2);
    editor.insertBlocks([{ type: "paragraph", content: "Put in before" }], "b0", "before");
    await allIn(editor, LONG + 3);
    expect(texts(editor)).toEqual(["Put in before", ...expected]);
  });

  it("stop when the block they follow is gone", async () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, paragraphs(LONG), "b0");
    const placed = editor.document.slice(1, -1);
    editor.removeBlocks(placed);
    await new Promise((done) => setTimeout(done, 200));
    expect(texts(editor)).toEqual(["First", "Last"]);
    expect(withPendingPieces(editor, editor.document as PageBlock[])).toEqual(editor.document);
  });
});
