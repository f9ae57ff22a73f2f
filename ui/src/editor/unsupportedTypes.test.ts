import { describe, expect, it } from "vitest";
import { findUnsupportedTypes } from "./unsupportedTypes";

describe("findUnsupportedTypes", () => {
  const text = (t: string) => ({ type: "text", text: t, styles: {} });
  const cases: { name: string; blocks: unknown[]; expected: string[] | null }[] = [
    {
      name: "every package type is known",
      blocks: [
        { type: "paragraph", content: [text("a"), { type: "link", href: "h", content: [text("l")] }] },
        { type: "heading" },
        { type: "quote" },
        {
          type: "bulletListItem",
          children: [{ type: "numberedListItem" }, { type: "checkListItem" }, { type: "toggleListItem" }],
        },
        { type: "codeBlock" },
        { type: "divider" },
        {
          type: "table",
          content: { type: "tableContent", rows: [{ cells: [{ type: "tableCell", content: [{ type: "weird" }] }] }] },
        },
        { type: "image" },
        { type: "video" },
        { type: "audio" },
        { type: "file" },
      ],
      expected: null,
    },
    {
      name: "unknown block and inline types listed once each in order met",
      blocks: [
        { type: "paragraph", content: [text("x"), { type: "mention" }] },
        { type: "kanban", children: [{ type: "mention" }, { type: "paragraph", content: [{ type: "emoji" }] }] },
        { type: "kanban" },
      ],
      expected: ["mention", "kanban", "emoji"],
    },
    {
      name: "hints and page links are the application's own",
      blocks: [
        {
          type: "hint",
          props: { style: "note" },
          content: [text("see "), { type: "pageLink", props: { pageId: "p", label: "P" } }],
        },
      ],
      expected: null,
    },
    { name: "blocks without type are passed over", blocks: [{ content: [text("x")] }, null, "x"], expected: null },
    { name: "no blocks", blocks: [], expected: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(findUnsupportedTypes(c.blocks), c.name).toEqual(c.expected);
    });
  }
});
