import { afterEach, describe, expect, it } from "vitest";
import { TextSelection } from "prosemirror-state";
import type { QuorvelEditor } from "../../schema";
import { mountEditor, unmountEditors } from "../../../../test/mountedEditor";
import { hintEmptyLine, hintEnterAction, type HintCursor } from "./hintEnter";
import { isHintStyle } from "../../../content/hintStyles";

afterEach(unmountEditors);

function pressEnter(editor: QuorvelEditor): boolean {
  const view = editor.prosemirrorView;
  const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
  return view.someProp("handleKeyDown", (handler) => handler(view, event)) ?? false;
}

// Puts the cursor at a character offset of the first hint's inline content (line breaks count as one).
function placeCursor(editor: QuorvelEditor, offset: number, to = offset): void {
  const view = editor.prosemirrorView;
  let start = -1;
  view.state.doc.descendants((node, pos) => {
    if (start < 0 && node.type.name === "hint") start = pos + 1;
    return start < 0;
  });
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, start + offset, start + to)));
}

function shape(editor: QuorvelEditor) {
  return editor.document.map((block) => ({ type: block.type, content: block.content }));
}

const text = (value: string) => [{ type: "text", text: value, styles: {} }];

describe("hint styles", () => {
  it.each([
    ["info", true],
    ["danger", true],
    ["note", false],
    ["Info", false],
    ["", false],
    [undefined, false],
  ])("isHintStyle(%j) is %s", (value, expected) => {
    expect(isHintStyle(value)).toBe(expected);
  });
});

describe("hintEnterAction", () => {
  const cases: { name: string; cursor: HintCursor; expected: ReturnType<typeof hintEnterAction> }[] = [
    {
      name: "end of text after a break leaves, taking the break",
      cursor: { collapsed: true, atEnd: true, blank: false, afterBreak: true },
      expected: { kind: "leave", removeBreak: true },
    },
    {
      name: "an empty hint leaves",
      cursor: { collapsed: true, atEnd: true, blank: true, afterBreak: false },
      expected: { kind: "leave", removeBreak: false },
    },
    {
      name: "end of a text line adds a line",
      cursor: { collapsed: true, atEnd: true, blank: false, afterBreak: false },
      expected: { kind: "lineBreak" },
    },
    {
      name: "an empty line in the middle adds a line",
      cursor: { collapsed: true, atEnd: false, blank: false, afterBreak: true },
      expected: { kind: "lineBreak" },
    },
    {
      name: "a range ending at an empty last line adds a line",
      cursor: { collapsed: false, atEnd: true, blank: false, afterBreak: true },
      expected: { kind: "lineBreak" },
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(hintEnterAction(c.cursor)).toEqual(c.expected));
  }
});

describe("Enter in a hint", () => {
  it("adds a line at the end, and leaves into a new paragraph on the empty line", () => {
    const editor = mountEditor([{ type: "hint", content: "Remember" }]);
    placeCursor(editor, 8);
    expect(pressEnter(editor)).toBe(true);
    expect(shape(editor)).toEqual([{ type: "hint", content: text("Remember\n") }]);
    expect(hintEmptyLine(editor.prosemirrorState)).toBe(1);

    expect(pressEnter(editor)).toBe(true);
    expect(shape(editor)).toEqual([
      { type: "hint", content: text("Remember") },
      { type: "paragraph", content: [] },
    ]);
    expect(editor.getTextCursorPosition().block.id).toBe(editor.document[1].id);
  });

  it("splits the line, not the block, in the middle of the text", () => {
    const editor = mountEditor([{ type: "hint", content: "onetwo" }]);
    placeCursor(editor, 3);
    pressEnter(editor);
    expect(shape(editor)).toEqual([{ type: "hint", content: text("one\ntwo") }]);
  });

  it("replaces a selection inside the hint by a line break", () => {
    const editor = mountEditor([{ type: "hint", content: "abcdef" }]);
    placeCursor(editor, 2, 4);
    pressEnter(editor);
    expect(editor.document[0].content).toEqual(text("ab\nef"));
  });

  it("leaves an empty hint in place and continues after it", () => {
    const editor = mountEditor([{ type: "hint" }, { type: "paragraph", content: "after" }]);
    placeCursor(editor, 0);
    pressEnter(editor);
    expect(shape(editor).map((block) => block.type)).toEqual(["hint", "paragraph", "paragraph"]);
    expect(editor.document[1].content).toEqual([]);
    expect(editor.getTextCursorPosition().block.id).toBe(editor.document[1].id);
  });

  it("leaves a selection across blocks to the editor's own Enter", () => {
    const editor = mountEditor([
      { type: "hint", content: "abc" },
      { type: "paragraph", content: "def" },
    ]);
    const view = editor.prosemirrorView;
    placeCursor(editor, 1);
    const from = view.state.selection.from;
    view.dispatch(
      view.state.tr.setSelection(TextSelection.create(view.state.doc, from, view.state.doc.content.size - 3)),
    );
    pressEnter(editor);
    // The package deletes the selection and splits the block: no line break enters the hint.
    expect(shape(editor)).toEqual([
      { type: "hint", content: text("a") },
      { type: "paragraph", content: [] },
    ]);
  });
});

describe("the fake caret", () => {
  const cases: { name: string; content: string; offset: number; expected: number | null }[] = [
    { name: "an empty hint: line 0", content: "", offset: 0, expected: 0 },
    { name: "after the last break: its line", content: "a\nb\n", offset: 4, expected: 2 },
    { name: "between two breaks: line 1", content: "a\n\nb", offset: 2, expected: 1 },
    { name: "before text on its line: none", content: "a\nb", offset: 2, expected: null },
    { name: "after text: none", content: "ab", offset: 2, expected: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const editor = mountEditor([{ type: "hint", content: c.content }]);
      placeCursor(editor, c.offset);
      expect(hintEmptyLine(editor.prosemirrorState)).toBe(c.expected);
    });
  }

  it("marks the hint with its class and line while the cursor is on an empty line", () => {
    const editor = mountEditor([{ type: "hint", content: "a\n" }]);
    placeCursor(editor, 2);
    const hint = editor.prosemirrorView.dom.querySelector<HTMLElement>(".lv-hint-caret");
    expect(hint?.style.getPropertyValue("--lv-caret-line").trim()).toBe("1");
    placeCursor(editor, 1);
    expect(editor.prosemirrorView.dom.querySelector(".lv-hint-caret")).toBeNull();
  });
});

describe("stored hints", () => {
  it("keeps an unknown stored style", () => {
    const editor = mountEditor([{ type: "hint", props: { style: "note" } as never, content: "x" }]);
    expect(editor.document[0].props).toEqual({ style: "note" });
  });
});
