import { describe, expect, it } from "vitest";
import { findUnsupportedTypes, parsePageContent } from "./pageContent";

describe("parsePageContent", () => {
  const empty: { name: string; text: string }[] = [
    { name: "empty text", text: "" },
    { name: "white space", text: " \n\t " },
    { name: "empty array", text: "[]" },
    { name: "object", text: "{}" },
    { name: "number", text: "3" },
    { name: "null", text: "null" },
  ];
  for (const c of empty) {
    it(`${c.name} opens as an empty page`, () => {
      expect(parsePageContent(c.text), c.name).toBeNull();
    });
  }

  it("an array of blocks is the page's content", () => {
    expect(parsePageContent('[{"type":"heading","props":{"level":1}}]')).toEqual([{ type: "heading", props: { level: 1 } }]);
  });

  it("text that is not JSON throws the parser's message", () => {
    let message = "";
    try {
      JSON.parse("not json");
    } catch (error) {
      message = (error as Error).message;
    }
    expect(() => parsePageContent("not json")).toThrow(message);
  });
});

describe("findUnsupportedTypes", () => {
  const text = (t: string) => ({ type: "text", text: t, styles: {} });
  const cases: { name: string; blocks: unknown[]; expected: string[] | null }[] = [
    {
      name: "every package type is known",
      blocks: [
        { type: "paragraph", content: [text("a"), { type: "link", href: "h", content: [text("l")] }] },
        { type: "heading" },
        { type: "quote" },
        { type: "bulletListItem", children: [{ type: "numberedListItem" }, { type: "checkListItem" }, { type: "toggleListItem" }] },
        { type: "codeBlock" },
        { type: "divider" },
        { type: "table", content: { type: "tableContent", rows: [{ cells: [{ type: "tableCell", content: [{ type: "weird" }] }] }] } },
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
    { name: "blocks without type are passed over", blocks: [{ content: [text("x")] }, null, "x"], expected: null },
    { name: "no blocks", blocks: [], expected: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(findUnsupportedTypes(c.blocks), c.name).toEqual(c.expected);
    });
  }
});
