import { describe, expect, it } from "vitest";
import { blockPlainText, headingLevelOf, titleFromBlocks } from "./blockText";

describe("headingLevelOf", () => {
  const cases: [string, unknown, number | null][] = [
    ["a heading's level", { type: "heading", props: { level: 3 } }, 3],
    ["a heading without level is 1", { type: "heading" }, 1],
    ["a paragraph has none", { type: "paragraph", props: { level: 2 } }, null],
    ["not a block", "heading", null],
  ];
  for (const [name, block, expected] of cases) it(name, () => expect(headingLevelOf(block)).toBe(expected));
});

describe("blockPlainText", () => {
  const cases: [string, unknown, string][] = [
    [
      "joins the items and trims",
      {
        type: "heading",
        content: [
          { type: "text", text: " Plans ", styles: {} },
          { type: "link", href: "x", content: [{ type: "text", text: "for May ", styles: {} }] },
        ],
      },
      "Plans for May",
    ],
    ["a plain text content", { type: "heading", content: "  From a PDF " }, "From a PDF"],
    [
      "children are not its text",
      { type: "heading", content: [], children: [{ type: "paragraph", content: "inner" }] },
      "",
    ],
    ["a table's content gives nothing", { type: "table", content: { type: "tableContent", rows: [] } }, ""],
  ];
  for (const [name, block, expected] of cases) it(name, () => expect(blockPlainText(block)).toBe(expected));
});

describe("titleFromBlocks", () => {
  const heading = (text: string) => ({
    type: "heading",
    props: { level: 1 },
    content: [{ type: "text", text, styles: {} }],
  });
  it("takes the first heading's text, else the fallback", () => {
    expect(titleFromBlocks([heading(" Report ")], "file")).toBe("Report");
    expect(titleFromBlocks([heading("  ")], "file")).toBe("file");
    expect(titleFromBlocks([{ type: "paragraph", content: "x" }, heading("Later")], "file")).toBe("file");
    expect(titleFromBlocks([], "file")).toBe("file");
  });
  it("gives the named title for an empty first heading", () => {
    expect(titleFromBlocks([heading("")], "Old", "Untitled")).toBe("Untitled");
    expect(titleFromBlocks([{ type: "paragraph" }], "Old", "Untitled")).toBe("Old");
  });
});
