import { afterEach, describe, expect, it } from "vitest";
import { BlockNoteEditor } from "@blocknote/core";
import { editorSchema, type EditorPartialBlock, type QuorvelEditor } from "../../schema";
import { mountEditor, unmountEditors } from "../../../../test/mountedEditor";
import type { Node as PMNode } from "prosemirror-model";
import type { Transaction } from "prosemirror-state";
import { Step, StepMap, StepResult } from "prosemirror-transform";
import {
  changedCodeBlocks,
  codeLayoutVersion,
  codeLineNumbers,
  forEachCodeBlock,
  forEachMarkedCodeBlock,
  lineNumberIds,
  lineNumbersKey,
  placeCodeLines,
  toggleLineNumbers,
  type MeasuredLine,
} from "./codeLineNumbers";

function makeEditor(initialIds: string[], content: EditorPartialBlock[], mount = true): QuorvelEditor {
  const extensions = [codeLineNumbers(initialIds)];
  return mount
    ? mountEditor(content, extensions)
    : BlockNoteEditor.create({ schema: editorSchema, initialContent: content, extensions });
}

afterEach(unmountEditors);

const page: EditorPartialBlock[] = [
  { id: "a", type: "codeBlock", content: "one" },
  { id: "p", type: "paragraph", content: "prose", children: [{ id: "b", type: "codeBlock", content: "two" }] },
];

function codeElements(editor: QuorvelEditor) {
  return [...editor.prosemirrorView.dom.querySelectorAll<HTMLElement>('[data-content-type="codeBlock"]')].map(
    (element) => ({
      id: element.closest("[data-id]")?.getAttribute("data-id"),
      spellcheck: element.getAttribute("spellcheck"),
      numbered: element.classList.contains("lv-linenums"),
    }),
  );
}

describe("line numbers", () => {
  it("start with the stored ids and mark those blocks; every code block is kept from spell checking", () => {
    const editor = makeEditor(["b", "gone"], page);
    expect([...lineNumberIds(editor)]).toEqual(["b", "gone"]);
    expect(codeElements(editor)).toEqual([
      { id: "a", spellcheck: "false", numbered: false },
      { id: "b", spellcheck: "false", numbered: true },
    ]);
  });

  it("toggle one block at a time and answer the new list in insertion order", () => {
    const editor = makeEditor([], page);
    const steps: [string, string[]][] = [
      ["a", ["a"]],
      ["b", ["a", "b"]],
      ["a", ["b"]],
      ["b", []],
    ];
    for (const [id, expected] of steps) expect(toggleLineNumbers(editor, id)).toEqual(expected);
    expect(toggleLineNumbers(editor, "a")).toEqual(["a"]);
    expect(codeElements(editor).map((entry) => entry.numbered)).toEqual([true, false]);
  });

  it("follow edits of the document", () => {
    const editor = makeEditor(["a"], page);
    editor.insertBlocks([{ id: "c", type: "codeBlock", content: "three" }], "a", "before");
    expect(codeElements(editor)).toEqual([
      { id: "c", spellcheck: "false", numbered: false },
      { id: "a", spellcheck: "false", numbered: true },
      { id: "b", spellcheck: "false", numbered: false },
    ]);
  });

  it("stay on their blocks through edits beside, inside and of code blocks", () => {
    const editor = makeEditor(["a"], page);
    const view = editor.prosemirrorView;
    const steps: [string, () => void, { id: string; numbered: boolean }[]][] = [
      [
        "typing in a paragraph",
        () => editor.insertInlineContent("more "),
        [
          { id: "a", numbered: true },
          { id: "b", numbered: false },
        ],
      ],
      [
        "typing in a code block",
        () => {
          editor.setTextCursorPosition("b", "end");
          editor.insertInlineContent("x");
        },
        [
          { id: "a", numbered: true },
          { id: "b", numbered: false },
        ],
      ],
      [
        "typing in a numbered code block",
        () => {
          editor.setTextCursorPosition("a", "end");
          editor.insertInlineContent("y");
        },
        [
          { id: "a", numbered: true },
          { id: "b", numbered: false },
        ],
      ],
      [
        "code blocks put in right after one",
        () =>
          editor.insertBlocks(
            [
              { id: "n1", type: "codeBlock", content: "new" },
              { id: "n2", type: "codeBlock", content: "newer" },
            ],
            "a",
            "after",
          ),
        [
          { id: "a", numbered: true },
          { id: "n1", numbered: false },
          { id: "n2", numbered: false },
          { id: "b", numbered: false },
        ],
      ],
      [
        "a code block's language changed",
        () => editor.updateBlock("n1", { props: { language: "python" } }),
        [
          { id: "a", numbered: true },
          { id: "n1", numbered: false },
          { id: "n2", numbered: false },
          { id: "b", numbered: false },
        ],
      ],
      [
        "code blocks taken out",
        () => editor.removeBlocks(["n1", "n2"]),
        [
          { id: "a", numbered: true },
          { id: "b", numbered: false },
        ],
      ],
      [
        "a paragraph made a code block",
        () => editor.updateBlock("p", { type: "codeBlock" }),
        [
          { id: "a", numbered: true },
          { id: "p", numbered: false },
          { id: "b", numbered: false },
        ],
      ],
      [
        "a code block made a paragraph",
        () => editor.updateBlock("a", { type: "paragraph" }),
        [
          { id: "p", numbered: false },
          { id: "b", numbered: false },
        ],
      ],
    ];
    editor.setTextCursorPosition("p", "start");
    for (const [name, edit, expected] of steps) {
      edit();
      expect(
        codeElements(editor).map(({ id, numbered }) => ({ id, numbered })),
        name,
      ).toEqual(expected);
      // The decorations answer the same as a walk of the whole document.
      const decorated = lineNumbersKey.getState(view.state)!.decos.find().length;
      expect(decorated, name).toEqual(expected.length);
      const walked: [PMNode, number, string][] = [];
      forEachCodeBlock(view.state.doc, (...found) => walked.push(found));
      const marked: [PMNode, number, string][] = [];
      forEachMarkedCodeBlock(view.state, (...found) => marked.push(found));
      expect(marked, name).toEqual(walked);
    }
  });

  it("count the changes that may move or reshape a code block, and no edit of other text", () => {
    const editor = makeEditor([], [...page, { id: "q", type: "paragraph", content: "after" }]);
    const cases: [string, () => void, boolean][] = [
      ["typing in a paragraph", () => editor.insertInlineContent("more "), false],
      [
        "a word made bold",
        () => {
          const { state } = editor.prosemirrorView;
          const { from } = state.selection;
          editor.prosemirrorView.dispatch(state.tr.addMark(from - 4, from, state.schema.marks.bold.create()));
        },
        false,
      ],
      [
        "deleting in a paragraph",
        () => {
          const { state } = editor.prosemirrorView;
          editor.prosemirrorView.dispatch(state.tr.delete(state.selection.from - 1, state.selection.from));
        },
        false,
      ],
      ["a paragraph added", () => editor.insertBlocks([{ type: "paragraph", content: "new" }], "q", "after"), true],
      ["a paragraph moved", () => editor.moveBlocksUp(), true],
      [
        "typing in a code block",
        () => {
          editor.setTextCursorPosition("b", "end");
          editor.insertInlineContent("x");
        },
        true,
      ],
      ["a language changed", () => editor.updateBlock("b", { props: { language: "python" } }), true],
      ["line numbers switched", () => toggleLineNumbers(editor, "a"), true],
    ];
    editor.setTextCursorPosition("q", "end");
    for (const [name, change, counts] of cases) {
      const before = codeLayoutVersion(editor);
      change();
      expect(codeLayoutVersion(editor) !== before, name).toBe(counts);
    }
  });

  it("are empty for an editor without a view", () => {
    const editor = makeEditor(["a"], page, false);
    expect([...lineNumberIds(editor)]).toEqual([]);
    expect(toggleLineNumbers(editor, "a")).toEqual([]);
  });
});

// A step of a kind no code here knows, which changes no range.
class UnknownStep extends Step {
  apply(doc: PMNode) {
    return StepResult.ok(doc);
  }
  getMap() {
    return StepMap.empty;
  }
  invert() {
    return this;
  }
  map() {
    return this;
  }
  toJSON() {
    return { stepType: "unknown" };
  }
}

describe("changedCodeBlocks", () => {
  /** The position of the block container with this id. */
  function containerAt(doc: PMNode, id: string): number {
    let found = -1;
    doc.descendants((node, pos) => {
      if (node.attrs.id === id) found = pos;
      return found < 0;
    });
    return found;
  }
  const cases: { name: string; change: (tr: Transaction) => void; changed: string[] | null }[] = [
    { name: "typing in a paragraph", change: (tr) => tr.insertText("x", containerAt(tr.doc, "p") + 2), changed: [] },
    {
      name: "typing in a code block",
      change: (tr) => tr.insertText("x", containerAt(tr.doc, "b") + 2),
      changed: ["b"],
    },
    {
      name: "a mark in a paragraph",
      change: (tr) =>
        tr.addMark(containerAt(tr.doc, "p") + 2, containerAt(tr.doc, "p") + 4, tr.doc.type.schema.marks.bold.create()),
      changed: [],
    },
    {
      name: "a code block's container given another id",
      change: (tr) => tr.setNodeAttribute(containerAt(tr.doc, "a"), "id", "z"),
      changed: ["z"],
    },
    {
      name: "a paragraph made a code block",
      change: (tr) => tr.setNodeMarkup(containerAt(tr.doc, "p") + 1, tr.doc.type.schema.nodes.codeBlock),
      changed: ["p"],
    },
    {
      name: "a code block removed",
      change: (tr) => {
        const at = containerAt(tr.doc, "a");
        tr.delete(at, at + tr.doc.nodeAt(at)!.nodeSize);
      },
      changed: [],
    },
    { name: "a step of an unknown kind", change: (tr) => tr.step(new UnknownStep()), changed: null },
  ];
  it.each(cases)("$name", ({ change, changed }) => {
    const editor = makeEditor([], page);
    const tr = editor.prosemirrorView.state.tr;
    change(tr);
    const found = changedCodeBlocks(tr);
    expect(found === null ? null : found.map(({ pos }) => tr.doc.resolve(pos).parent.attrs.id)).toEqual(changed);
    for (const { node, pos } of found ?? []) expect(tr.doc.nodeAt(pos)).toBe(node);
  });
});

describe("placeCodeLines", () => {
  const at = (top: number, endTop = top): MeasuredLine => ({ top, endTop });
  const none = () => null;
  const cases: {
    name: string;
    measured: (MeasuredLine | null)[];
    lineHeight: number;
    firstHeight: number | null;
    direct?: (index: number) => number | null;
    expected: number[];
  }[] = [
    {
      name: "every line measured",
      measured: [at(100), at(120), at(140)],
      lineHeight: 20,
      firstHeight: 20,
      expected: [100, 120, 140],
    },
    {
      name: "an empty middle line sits one step above the next line",
      measured: [at(100), null, at(140)],
      lineHeight: 20,
      firstHeight: 20,
      expected: [100, 120, 140],
    },
    {
      name: "a line after a wrapped one sits below its last row",
      measured: [at(100, 160), null],
      lineHeight: 20,
      firstHeight: 20,
      expected: [100, 180],
    },
    {
      name: "trailing empty lines step down from the last end",
      measured: [at(100, 100), null, null],
      lineHeight: 20,
      firstHeight: 20,
      expected: [100, 120, 140],
    },
    {
      name: "leading empty lines step up from the first measured",
      measured: [null, null, at(140)],
      lineHeight: 20,
      firstHeight: 20,
      expected: [100, 120, 140],
    },
    {
      name: "without a line height the first line's height is the step",
      measured: [at(100), null, at(150)],
      lineHeight: 0,
      firstHeight: 25,
      expected: [100, 125, 150],
    },
    {
      // As the engine answers: the start of every empty line but the first gives the row above it.
      name: "a block of empty lines asks its first line and steps the others down from it",
      measured: [null, null, null],
      lineHeight: 20,
      firstHeight: null,
      direct: (i) => 50 + Math.max(0, i - 1) * 20,
      expected: [50, 70, 90],
    },
    {
      name: "in a block of empty lines the first line that can be placed is the one stepped from",
      measured: [null, null, null],
      lineHeight: 20,
      firstHeight: null,
      direct: (i) => (i === 0 ? null : 70),
      expected: [70, 90],
    },
    {
      name: "a line that cannot be placed is left out",
      measured: [null],
      lineHeight: 20,
      firstHeight: null,
      direct: none,
      expected: [],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const placed = placeCodeLines(c.measured, c.lineHeight, c.firstHeight, c.direct ?? none);
      expect(placed.map((line) => line.top)).toEqual(c.expected);
      const height = c.firstHeight ?? c.lineHeight;
      for (const line of placed) expect(line.bottom - line.top).toBe(height);
    });
  }
});
