import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import type { EditorPartialBlock } from "./schema";
import { trailingParagraph } from "./trailingParagraph";

afterEach(unmountEditors);

const text = (value: string) => [{ type: "text" as const, text: value, styles: {} }];

/** The document as "type:text" per top-level block. */
function shape(editor: ReturnType<typeof mountEditor>): string[] {
  return editor.document.map((block) => {
    const content = Array.isArray(block.content) ? block.content : [];
    return `${block.type}:${content.map((item) => ("text" in item ? item.text : "")).join("")}`;
  });
}

describe("the trailing paragraph", () => {
  const cases: { name: string; content: EditorPartialBlock[]; change: "type" | "append"; expected: string[] }[] = [
    {
      name: "typing into a page's only heading adds an empty paragraph after it",
      content: [{ type: "heading", props: { level: 1 } }],
      change: "type",
      expected: ["heading:x", "paragraph:"],
    },
    {
      name: "typing into the last empty paragraph adds a new one",
      content: [{ type: "paragraph", content: text("a") }, { type: "paragraph" }],
      change: "type",
      expected: ["paragraph:a", "paragraph:x", "paragraph:"],
    },
    {
      name: "a block added at the end gets one after it",
      content: [{ type: "paragraph", content: text("a") }, { type: "paragraph" }],
      change: "append",
      expected: ["paragraph:a", "paragraph:", "divider:", "paragraph:"],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const editor = mountEditor(c.content, [trailingParagraph()]);
      const last = editor.document.at(-1)!;
      if (c.change === "type") {
        editor.setTextCursorPosition(last, "end");
        editor.insertInlineContent(["x"]);
      } else {
        editor.insertBlocks([{ type: "divider" }], last, "after");
      }
      expect(shape(editor)).toEqual(c.expected);
      const trailing = editor.document.at(-1)!;
      expect(trailing.id).toMatch(/^[0-9a-f-]{36}$/);
      expect(trailing.children).toEqual([]);
    });
  }

  it("a page as read is left as it is, and a change elsewhere keeps one empty paragraph at the end", () => {
    const editor = mountEditor([{ type: "paragraph", content: text("a") }, { type: "divider" }], [trailingParagraph()]);
    expect(shape(editor)).toEqual(["paragraph:a", "divider:"]);
    editor.setTextCursorPosition(editor.document[0], "end");
    editor.insertInlineContent(["b"]);
    editor.insertInlineContent(["c"]);
    expect(shape(editor)).toEqual(["paragraph:abc", "divider:", "paragraph:"]);
  });
});
