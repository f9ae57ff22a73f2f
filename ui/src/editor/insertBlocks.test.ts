import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { appendBlocks, insertBlocksHere, placeNewBlock, plainParagraphs, replacesTarget } from "./insertBlocks";
import type { QuorvelEditor } from "./schema";

afterEach(unmountEditors);

const text = (value: string) => [{ type: "text" as const, text: value, styles: {} }];

function shape(editor: QuorvelEditor) {
  return editor.document.map((block) => {
    const content = Array.isArray(block.content)
      ? block.content.map((item) => ("text" in item ? item.text : item.type)).join("")
      : null;
    return `${block.type}:${content}`;
  });
}

function editorWith(...paragraphs: string[]): QuorvelEditor {
  return mountEditor(
    paragraphs.map((value, index) => ({
      id: `b${index}`,
      type: "paragraph",
      content: value === "" ? [] : text(value),
    })),
  );
}

describe("replacesTarget", () => {
  it.each([
    [[], true],
    [text("x"), false],
    ["", true],
    ["  \n", true],
    ["x", false],
    [undefined, false],
  ])("content %j: %s", (content, expected) => expect(replacesTarget(content)).toBe(expected));
});

describe("insertBlocksHere", () => {
  const blocks = [
    { type: "heading", props: { level: 2 }, content: "New" },
    { type: "paragraph", content: "Body" },
  ];

  it("replaces an empty target block", () => {
    const editor = editorWith("First", "", "Last");
    insertBlocksHere(editor, blocks, "b1");
    expect(shape(editor)).toEqual(["paragraph:First", "heading:New", "paragraph:Body", "paragraph:Last"]);
  });

  it("follows a target with text", () => {
    const editor = editorWith("First", "Last");
    insertBlocksHere(editor, blocks, "b0");
    expect(shape(editor)).toEqual(["paragraph:First", "heading:New", "paragraph:Body", "paragraph:Last"]);
  });

  it("falls back to the cursor's block when the target is gone", () => {
    const editor = editorWith("First", "Last");
    editor.setTextCursorPosition("b1", "end");
    insertBlocksHere(editor, blocks, "gone");
    expect(shape(editor)).toEqual(["paragraph:First", "paragraph:Last", "heading:New", "paragraph:Body"]);
  });

  it("inserts nothing for no blocks", () => {
    const editor = editorWith("", "Last");
    insertBlocksHere(editor, [], "b0");
    expect(shape(editor)).toEqual(["paragraph:", "paragraph:Last"]);
  });
});

describe("appendBlocks", () => {
  it("puts the blocks after the last top-level block", () => {
    const editor = editorWith("First", "");
    editor.setTextCursorPosition("b0", "start");
    appendBlocks(editor, [{ type: "quote", content: "End" }]);
    expect(shape(editor)).toEqual(["paragraph:First", "paragraph:", "quote:End"]);
  });
});

describe("placeNewBlock", () => {
  const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
  const quote = { type: "quote", content: "New" };

  it("puts the cursor at the end of the new block at once and gives the editor the focus in the next frame", async () => {
    const editor = editorWith("First", "Last");
    placeNewBlock(editor, editor.getBlock("b0")!, quote, "after");
    const placed = editor.document[1];
    expect(shape(editor)).toEqual(["paragraph:First", "quote:New", "paragraph:Last"]);
    expect(editor.getTextCursorPosition().block.id).toBe(placed.id);
    expect(editor.isFocused()).toBe(false);
    await nextFrame();
    expect(editor.isFocused()).toBe(true);
    expect(editor.getTextCursorPosition().block.id).toBe(placed.id);
  });

  // A busy machine can hold the frame back while the user already clicks elsewhere and types on.
  it("leaves the cursor where a click before the next frame put it", async () => {
    const editor = editorWith("First", "Last");
    placeNewBlock(editor, editor.getBlock("b0")!, quote, "after");
    editor.focus();
    editor.setTextCursorPosition("b1", "start");
    await nextFrame();
    expect(editor.getTextCursorPosition().block.id).toBe("b1");
  });

  it("leaves the focus in a field the user went to before the next frame", async () => {
    const editor = editorWith("First");
    placeNewBlock(editor, editor.getBlock("b0")!, quote, "after");
    const field = document.createElement("input");
    document.body.appendChild(field);
    field.focus();
    await nextFrame();
    expect(document.activeElement).toBe(field);
    expect(editor.isFocused()).toBe(false);
  });
});

describe("plainParagraphs", () => {
  it("makes one paragraph per line, empty lines included, across every kind of line end", () => {
    expect(plainParagraphs("# One\r\n\r\n- two\rthree\n")).toEqual([
      { type: "paragraph", content: "# One" },
      { type: "paragraph", content: "" },
      { type: "paragraph", content: "- two" },
      { type: "paragraph", content: "three" },
      { type: "paragraph", content: "" },
    ]);
  });

  it("keeps the marks as text when inserted", () => {
    const editor = editorWith("");
    insertBlocksHere(editor, plainParagraphs("**bold**\n\n# x"), "b0");
    expect(shape(editor)).toEqual(["paragraph:**bold**", "paragraph:", "paragraph:# x"]);
  });
});
