import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { createExtension } from "@blocknote/core";
import { Plugin } from "prosemirror-state";
import { createHighlighterCore, type HighlighterCore, type HighlighterGeneric } from "shiki/core";
import { createJavaScriptRegexEngine } from "shiki/engine/javascript";
import type { EditorPartialBlock, QuorvelEditor } from "../../schema";
import { mountEditor, unmountEditors } from "../../../../test/mountedEditor";
import { codeHighlighting } from "./codeHighlighting";

// Shiki itself, on its JavaScript regular-expression engine: the application's WebAssembly engine cannot be
// read from jsdom's Blob. Every call to tokenize a code block is counted.
let core: HighlighterCore;
let tokenized: string[] = [];

beforeAll(async () => {
  core = await createHighlighterCore({
    themes: [import("shiki/themes/github-dark.mjs")],
    langs: [],
    engine: createJavaScriptRegexEngine(),
  });
});

function highlighter(): Promise<HighlighterGeneric<any, any>> {
  return Promise.resolve({
    ...core,
    getLoadedLanguages: () => core.getLoadedLanguages(),
    loadLanguage: async (name: string) => {
      if (name !== "python") throw new Error(`no grammar for ${name}`);
      await core.loadLanguage(import("shiki/langs/python.mjs"));
    },
    codeToTokens: (code: string, options: any) => {
      tokenized.push(code);
      return core.codeToTokens(code, options);
    },
  } as HighlighterGeneric<any, any>);
}

afterEach(() => {
  unmountEditors();
  tokenized = [];
});

const CODE = "def add(a, b):\n    return a + b";

const page: EditorPartialBlock[] = [
  { id: "p", type: "paragraph", content: "prose" },
  { id: "py", type: "codeBlock", props: { language: "python" }, content: CODE },
  { id: "plain", type: "codeBlock", props: { language: "text" }, content: "just text" },
  { id: "cobol", type: "codeBlock", props: { language: "cobol" }, content: "DISPLAY 'HI'." },
];

function code(editor: QuorvelEditor, id: string): HTMLElement {
  return editor.prosemirrorView.dom.querySelector<HTMLElement>(`[data-id="${id}"] code`)!;
}

/** The token spans of a code block as text and colour; the spans together cover the block's text. */
function tokens(editor: QuorvelEditor, id: string): { text: string; colour: string }[] {
  return [...code(editor, id).querySelectorAll<HTMLElement>("span.shiki")].map((span) => ({
    text: span.textContent ?? "",
    colour: span.style.color,
  }));
}

/** An extension that counts the code blocks tokenized by each transaction, read when the view shows its new state. */
function tokenizedPerTransaction() {
  const perTransaction: number[] = [];
  let counted = 0;
  const counter = createExtension({
    key: "tokenized-per-transaction",
    prosemirrorPlugins: [
      new Plugin({
        view: () => ({
          update: () => {
            perTransaction.push(tokenized.length - counted);
            counted = tokenized.length;
          },
        }),
      }),
    ],
  });
  return { counter, perTransaction };
}

async function highlightedEditor(content = page): Promise<QuorvelEditor> {
  const editor = mountEditor(content, [codeHighlighting(highlighter)]);
  await vi.waitFor(() => expect(tokens(editor, "py").length).toBeGreaterThan(3));
  return editor;
}

/** Inserts text at a position inside the block `id`'s text, `offset` characters after its start. */
function typeAt(editor: QuorvelEditor, id: string, offset: number, text: string): void {
  const view = editor.prosemirrorView;
  let start = -1;
  view.state.doc.descendants((node, pos) => {
    if (start < 0 && node.attrs.id === id) start = pos + 2; // the container's start, then its content's
    return start < 0;
  });
  view.dispatch(view.state.tr.insertText(text, start + offset));
}

describe("code highlighting", () => {
  it("colours code of a known language in tokens that cover its text, and leaves other code plain", async () => {
    const editor = await highlightedEditor();
    const py = tokens(editor, "py");
    expect(py.map((token) => token.text).join("")).toBe(CODE.replace("\n", ""));
    expect(new Set(py.map((token) => token.colour)).size).toBeGreaterThan(2);
    expect(code(editor, "py").closest("[data-content-type]")!.getAttribute("style")).toContain(
      "--prosemirror-highlight:",
    );
    expect(tokens(editor, "plain")).toEqual([]);
    expect(tokens(editor, "cobol")).toEqual([]);
  });

  it("tokenizes no code when text outside every code block changes, and its tokens stay on their text", async () => {
    const editor = await highlightedEditor();
    const before = tokens(editor, "py");
    tokenized = [];
    typeAt(editor, "p", 0, "more ");
    editor.insertBlocks([{ type: "paragraph", content: "new" }], "p", "before");
    expect(tokenized).toEqual([]);
    expect(tokens(editor, "py")).toEqual(before);
  });

  it("tokenizes only the code block whose text changed, with tokens for the new text", async () => {
    const editor = await highlightedEditor([
      ...page,
      { id: "py2", type: "codeBlock", props: { language: "python" }, content: "x = 1" },
    ]);
    const other = tokens(editor, "py2");
    tokenized = [];
    typeAt(editor, "py", 0, "import os\n");
    expect(tokenized).toEqual([`import os\n${CODE}`]);
    const py = tokens(editor, "py");
    expect(py.map((token) => token.text).join("")).toBe(`import os${CODE.replace("\n", "")}`);
    expect(py[0]).toMatchObject({ text: "import" });
    expect(tokens(editor, "py2")).toEqual(other);
  });

  it("follows a change of language and highlights a code block added later", async () => {
    const editor = await highlightedEditor();
    editor.updateBlock("py", { props: { language: "text" } });
    expect(tokens(editor, "py")).toEqual([]);
    editor.updateBlock("plain", { props: { language: "python" } });
    expect(
      tokens(editor, "plain")
        .map((token) => token.text)
        .join(""),
    ).toBe("just text");
    editor.insertBlocks(
      [{ id: "added", type: "codeBlock", props: { language: "python" }, content: "pass" }],
      "p",
      "after",
    );
    expect(tokens(editor, "added").map((token) => token.text)).toEqual(["pass"]);
  });

  it("highlights many code blocks a few per transaction once the highlighter has loaded", async () => {
    const blocks: EditorPartialBlock[] = Array.from({ length: 10 }, (_, index) => ({
      id: `code-${index}`,
      type: "codeBlock",
      props: { language: "python" },
      content: `x = ${index}`,
    }));
    const { counter, perTransaction } = tokenizedPerTransaction();
    const editor = mountEditor(blocks, [codeHighlighting(highlighter), counter]);
    await vi.waitFor(() => {
      for (const block of blocks) expect(tokens(editor, block.id!).length).toBeGreaterThan(0);
    });
    expect(tokenized).toHaveLength(blocks.length);
    expect(Math.max(...perTransaction)).toBe(4);
  });

  it("highlights many code blocks put in by one change a few per transaction, and one put in alone at once", async () => {
    const { counter, perTransaction } = tokenizedPerTransaction();
    const editor = mountEditor(page, [codeHighlighting(highlighter), counter]);
    await vi.waitFor(() => expect(tokens(editor, "py").length).toBeGreaterThan(3));
    const blocks: EditorPartialBlock[] = Array.from({ length: 10 }, (_, index) => ({
      id: `pasted-${index}`,
      type: "codeBlock",
      props: { language: "python" },
      content: `y = ${index}`,
    }));
    perTransaction.length = 0;
    editor.insertBlocks(blocks, "p", "after");
    await vi.waitFor(() => {
      for (const block of blocks) expect(tokens(editor, block.id!).length).toBeGreaterThan(0);
    });
    expect(Math.max(...perTransaction)).toBe(4);
    editor.insertBlocks(
      [{ id: "alone", type: "codeBlock", props: { language: "python" }, content: "z = 1" }],
      "p",
      "after",
    );
    expect(tokens(editor, "alone").length).toBeGreaterThan(0);
  });

  it("highlights the code blocks in the window at once and the others, nearest first, when the window is idle", async () => {
    // jsdom lays nothing out: blocks whose id starts with "far" stand below the window, farther the higher their number.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const far = /^far-(\d+)$/.exec(this.closest<HTMLElement>("[data-id]")?.dataset.id ?? "");
      const top = far ? innerHeight + 1000 * (Number(far[1]) + 1) : 0;
      return new DOMRect(0, top, 100, 20);
    });
    const idle: (() => void)[] = [];
    vi.stubGlobal("requestIdleCallback", (callback: () => void) => idle.push(callback));
    try {
      const ids = ["far-5", "near-0", "far-1", "near-1", "far-3", "near-2", "near-3", "near-4"];
      const blocks: EditorPartialBlock[] = ids.map((id) => ({
        id,
        type: "codeBlock",
        props: { language: "python" },
        content: `x = "${id}"`,
      }));
      const editor = mountEditor(blocks, [codeHighlighting(highlighter)]);
      await vi.waitFor(() => expect(idle).toHaveLength(1));
      const highlighted = () => ids.filter((id) => tokens(editor, id).length > 0);
      expect(highlighted()).toEqual(ids.filter((id) => id.startsWith("near")));
      idle.shift()!();
      await vi.waitFor(() => expect(highlighted()).toEqual(ids));
      expect(tokenized.filter((text) => text.includes("far"))).toEqual(['x = "far-1"', 'x = "far-3"', 'x = "far-5"']);
    } finally {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
    }
  });

  it("drops the tokens of a removed code block", async () => {
    const editor = await highlightedEditor();
    editor.removeBlocks(["py"]);
    expect(editor.prosemirrorView.dom.querySelectorAll("span.shiki")).toHaveLength(0);
  });
});
