import { describe, expect, it } from "vitest";
import { collectPageLinks, indexText, inlineText } from "./indexInputs";

const text = (t: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: t, styles });
const pageLink = (pageId: string, label: string) => ({ type: "pageLink", props: { pageId, label } });
const block = (type: string, content: unknown, extra: Record<string, unknown> = {}) => ({
  id: "b",
  type,
  props: {},
  content,
  children: [],
  ...extra,
});
const chart = (spec: string) => ({ type: "chart", props: { spec }, children: [] });
const table = {
  type: "table",
  props: {},
  content: {
    type: "tableContent",
    columnWidths: [null],
    rows: [{ cells: [{ type: "tableCell", content: [text("cell "), pageLink("T", "In table")], props: {} }] }],
  },
  children: [],
};

describe("indexText", () => {
  const cases: { name: string; blocks: unknown[]; expected: string }[] = [
    {
      name: "heading and styled paragraph",
      blocks: [block("heading", [text("Intro")]), block("paragraph", [text("Hello "), text("world", { bold: true })])],
      expected: "Intro\nHello world\n",
    },
    {
      name: "link text and page-link label",
      blocks: [
        block("paragraph", [
          text("See "),
          { type: "link", href: "https://example.org", content: [text("docs")] },
          text(" and "),
          pageLink("p1", "Setup"),
        ]),
      ],
      expected: "See docs and Setup\n",
    },
    {
      name: "children follow their parent",
      blocks: [block("bulletListItem", [text("A")], { children: [block("bulletListItem", [text("B")])] })],
      expected: "A\nB\n",
    },
    {
      name: "a hint's lines and the blocks inside its card",
      blocks: [
        block("hint", [text("Careful\nnow "), pageLink("p2", "Setup")], {
          props: { style: "warning" },
          children: [block("paragraph", [text("inside")])],
        }),
      ],
      expected: "Careful\nnow Setup\ninside\n",
    },
    {
      name: "diagram source",
      blocks: [{ type: "diagram", props: { source: "graph TD; A-->B" }, children: [] }],
      expected: "graph TD; A-->B\n",
    },
    {
      name: "diagram with empty source",
      blocks: [{ type: "diagram", props: { source: "" }, children: [] }],
      expected: "",
    },
    {
      name: "chart columns and first cells",
      blocks: [
        chart(
          JSON.stringify({
            data: {
              columns: ["Label", "Series A"],
              rows: [
                ["Q1", 3],
                ["Q2", 4],
              ],
            },
          }),
        ),
      ],
      expected: "Label Series A Q1 Q2\n",
    },
    {
      name: "chart with null column, missing and null first cells",
      blocks: [chart(JSON.stringify({ data: { columns: [null, 2], rows: [[], [null, 1], ["x"]] } }))],
      expected: "null 2   x\n",
    },
    { name: "chart whose spec is not JSON", blocks: [chart("{not json")], expected: "" },
    { name: "chart whose rows are not a list", blocks: [chart(JSON.stringify({ data: { rows: {} } }))], expected: "" },
    { name: "chart without data", blocks: [chart("{}")], expected: "\n" },
    { name: "a table's cells are its text", blocks: [table], expected: "cell In table\n" },
    {
      name: "a table gives one line per row, cells in either form, empty cells kept",
      blocks: [
        {
          type: "table",
          content: {
            type: "tableContent",
            rows: [
              { cells: [[text("Z\u00fcrich")], { type: "tableCell", content: [text("8000")] }] },
              { cells: [{ type: "tableCell", content: [] }, [text("Bern")]] },
              { notCells: true },
            ],
          },
        },
      ],
      expected: "Z\u00fcrich 8000\n Bern\n",
    },
    { name: "a table without rows gives nothing", blocks: [{ type: "table", content: {} }], expected: "" },
    {
      name: "image gives nothing, empty paragraph a newline",
      blocks: [{ type: "image", props: { url: "data:x" }, children: [] }, block("paragraph", [])],
      expected: "\n",
    },
    { name: "partial block with text content", blocks: [{ type: "paragraph", content: "plain" }], expected: "plain\n" },
    {
      name: "partial block without props or children",
      blocks: [{ type: "heading" }, { type: "paragraph", content: [text("x")] }],
      expected: "x\n",
    },
    { name: "line break inside a block stays", blocks: [block("paragraph", [text("a\nb")])], expected: "a\nb\n" },
    { name: "no blocks", blocks: [], expected: "" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(indexText(c.blocks), c.name).toBe(c.expected);
    });
  }
});

describe("inlineText", () => {
  const cases: { name: string; value: unknown; expected: string }[] = [
    { name: "absent", value: undefined, expected: "" },
    { name: "null", value: null, expected: "" },
    { name: "a text", value: "plain", expected: "plain" },
    { name: "text item without text", value: [{ type: "text" }], expected: "" },
    { name: "page link without label", value: [{ type: "pageLink", props: { pageId: "x" } }], expected: "" },
    { name: "unknown item", value: [{ type: "mention", text: "no" }, text("yes")], expected: "yes" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(inlineText(c.value), c.name).toBe(c.expected);
    });
  }
});

describe("collectPageLinks", () => {
  const cases: { name: string; blocks: unknown[]; expected: string[] }[] = [
    {
      name: "repeats are dropped, first appearance order kept",
      blocks: [block("paragraph", [pageLink("A", "a"), pageLink("B", "b")]), block("paragraph", [pageLink("A", "a")])],
      expected: ["A", "B"],
    },
    {
      name: "links in children at any depth",
      blocks: [
        block("bulletListItem", [text("x")], {
          children: [block("bulletListItem", [], { children: [block("paragraph", [pageLink("deep", "d")])] })],
        }),
      ],
      expected: ["deep"],
    },
    { name: "empty page id is passed over", blocks: [block("paragraph", [pageLink("", "none")])], expected: [] },
    {
      name: "links in a hint and in the blocks inside its card",
      blocks: [block("hint", [pageLink("H", "h")], { children: [block("paragraph", [pageLink("C", "c")])] })],
      expected: ["H", "C"],
    },
    { name: "links inside tables are not collected", blocks: [table], expected: [] },
    {
      name: "links inside link items are not looked into",
      blocks: [block("paragraph", [{ type: "link", href: "h", content: [pageLink("L", "l")] }])],
      expected: [],
    },
    {
      name: "nested list inside content is walked",
      blocks: [block("paragraph", [[pageLink("N", "n")]])],
      expected: ["N"],
    },
    { name: "text content is passed over", blocks: [{ type: "paragraph", content: "pageLink" }], expected: [] },
    {
      name: "a link to the page itself is listed",
      blocks: [block("paragraph", [pageLink("self", "me")])],
      expected: ["self"],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(collectPageLinks(c.blocks), c.name).toEqual(c.expected);
    });
  }
});
