import { afterEach, describe, expect, it } from "vitest";
import { AllSelection } from "prosemirror-state";
import { editorSchema, type EditorPartialBlock, type QuorvelEditor } from "./schema";
import { selectAllFix, selectWholeDocument } from "./selectAll";
import { BlockNoteEditor } from "@blocknote/core";
import { converterSchema } from "../convert/converterSchema";
import { allowedBlocks, PAGE_STYLES, SOLE_STYLE } from "../content/markRules";
import { mountEditor as mountOnSchema, unmountEditors } from "../../test/mountedEditor";

function mountEditor(initialContent?: EditorPartialBlock[]): QuorvelEditor {
  return mountOnSchema(initialContent, [selectAllFix]);
}

afterEach(unmountEditors);

describe("editorSchema", () => {
  it("holds the fourteen package block types, the application's blocks, page links and styles", () => {
    expect(Object.keys(editorSchema.blockSchema).sort()).toEqual(
      [
        "chart",
        "diagram",
        "audio",
        "bulletListItem",
        "checkListItem",
        "codeBlock",
        "divider",
        "file",
        "heading",
        "image",
        "numberedListItem",
        "paragraph",
        "quote",
        "table",
        "toggleListItem",
        "video",
        "hint",
      ].sort(),
    );
    expect(Object.keys(editorSchema.inlineContentSchema).sort()).toEqual(["link", "pageLink", "text"]);
    expect(editorSchema.blockSchema.hint.propSchema.style.default).toBe("info");
    expect(editorSchema.styleSchema.superscript).toEqual({ type: "superscript", propSchema: "boolean" });
    expect(editorSchema.styleSchema.subscript).toEqual({ type: "subscript", propSchema: "boolean" });
    expect(editorSchema.blockSchema.codeBlock.propSchema.language.default).toBe("text");
  });

  it("completes a new page's partial heading into a full block with an id", () => {
    const editor = mountEditor([{ type: "heading", props: { level: 1 } } as EditorPartialBlock]);
    editor.setTextCursorPosition(editor.document[0], "end");
    editor.insertInlineContent("Plans");
    const [first] = editor.document;
    expect(first.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(first).toMatchObject({
      type: "heading",
      props: { level: 1, isToggleable: false, textAlignment: "left", textColor: "default", backgroundColor: "default" },
      content: [{ type: "text", text: "Plans", styles: {} }],
      children: [],
    });
  });

  it("keeps superscript and subscript as styles of a text run and draws them as sup and sub", () => {
    const editor = mountEditor([
      {
        type: "paragraph",
        content: [
          { type: "text", text: "x", styles: {} },
          { type: "text", text: "2", styles: { superscript: true } },
          { type: "text", text: "i", styles: { subscript: true } },
        ],
      },
    ]);
    expect(editor.document[0].content).toEqual([
      { type: "text", text: "x", styles: {} },
      { type: "text", text: "2", styles: { superscript: true } },
      { type: "text", text: "i", styles: { subscript: true } },
    ]);
    const dom = editor.prosemirrorView.dom;
    expect(dom.querySelector("sup")?.textContent).toBe("2");
    expect(dom.querySelector("sub")?.textContent).toBe("i");
  });

  it("the converters' schema knows the same blocks, props, inline content and styles", () => {
    expect(converterSchema.blockSchema).toEqual(editorSchema.blockSchema);
    expect(converterSchema.inlineContentSchema).toEqual(editorSchema.inlineContentSchema);
    expect(converterSchema.styleSchema).toEqual(editorSchema.styleSchema);
  });
});

describe("the page format's style rules", () => {
  it("name the editor's styles and what each mark of the editor refuses beside it", () => {
    expect(Object.keys(editorSchema.styleSchema).sort()).toEqual([...PAGE_STYLES].sort());
    const marks = mountEditor().pmSchema.marks;
    const names = [...PAGE_STYLES, "link"];
    for (const first of names) {
      for (const second of names) {
        if (first === second) continue;
        const refused = first === SOLE_STYLE || second === SOLE_STYLE;
        // A set of marks is refused when either of two excludes the other.
        const excluded = marks[first].excludes(marks[second]) || marks[second].excludes(marks[first]);
        expect([first, second, excluded]).toEqual([first, second, refused]);
      }
    }
  });

  const text = (value: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: value, styles });
  it.each([
    ["code in a link", [{ type: "link", href: "./api.js", content: [text("api.js", { code: true })] }]],
    ["bold code", [text("make", { bold: true, code: true }), text(" builds it")]],
    ["struck superscript code", [text("x", { strike: true, superscript: true, code: true })]],
    ["coloured code", [text("c", { code: true, backgroundColor: "yellow" })]],
  ])("%s: refused by the editor as it is, opened once allowed", (_name, content) => {
    const page = [{ type: "paragraph", content }] as unknown as EditorPartialBlock[];
    expect(() => BlockNoteEditor.create({ schema: editorSchema, initialContent: page })).toThrow(/initialContent/);
    const allowed = allowedBlocks(page as never) as EditorPartialBlock[];
    const editor = BlockNoteEditor.create({ schema: editorSchema, initialContent: allowed });
    expect(editor.document[0].content).toEqual((allowed[0] as { content: unknown }).content);
  });
});

describe("select all", () => {
  const nested: EditorPartialBlock[] = [
    { type: "paragraph", content: "before" },
    { type: "bulletListItem", content: "outer", children: [{ type: "bulletListItem", content: "inner" }] },
    { type: "paragraph", content: "after" },
  ];

  it("Ctrl+A inside a nested list item selects the whole document", () => {
    const editor = mountEditor(nested);
    const inner = editor.document[1].children[0];
    editor.setTextCursorPosition(inner, "end");
    const view = editor.prosemirrorView;
    const event = new KeyboardEvent("keydown", { key: "a", ctrlKey: true, bubbles: true, cancelable: true });
    const handled = view.someProp("handleKeyDown", (handler) => handler(view, event));
    expect(handled).toBe(true);
    expect(view.state.selection).toBeInstanceOf(AllSelection);
    expect(view.state.selection.from).toBe(0);
    expect(view.state.selection.to).toBe(view.state.doc.content.size);
  });

  it("selectWholeDocument selects everything from a menu", () => {
    const editor = mountEditor(nested);
    selectWholeDocument(editor);
    expect(editor.prosemirrorView.state.selection).toBeInstanceOf(AllSelection);
  });
});
