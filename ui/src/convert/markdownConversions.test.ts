import { describe, expect, it } from "vitest";
import type { PageBlock } from "../content/blockShape";
import { indexText } from "../lib/indexInputs";
import { htmlToBlocks } from "./html";
import { blocksToMarkdown, looksLikeMarkdown, markdownToBlocks, normalizeNewlines } from "./markdownConversions";

const text = (value: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: value, styles });
const paragraph = (...content: unknown[]): PageBlock => ({ type: "paragraph", content });

describe("blocksToMarkdown", () => {
  const cases: { name: string; blocks: PageBlock[]; expected: string }[] = [
    {
      name: "a hint becomes its tags around its text",
      blocks: [{ type: "hint", props: { style: "warning" }, content: [text("Be careful")] }],
      expected: '{% hint style="warning" %}\n\nBe careful\n\n{% endhint %}\n',
    },
    {
      name: "a hint of an unknown style is written as info",
      blocks: [{ type: "hint", props: { style: "note" }, content: [text("x")] }],
      expected: '{% hint style="info" %}\n\nx\n\n{% endhint %}\n',
    },
    {
      name: "an empty hint gives only its tags",
      blocks: [{ type: "hint", props: { style: "danger" }, content: [] }],
      expected: '{% hint style="danger" %}\n\n{% endhint %}\n',
    },
    {
      name: "a hint's list child lies between the tags",
      blocks: [
        {
          type: "hint",
          props: { style: "success" },
          content: [text("Do")],
          children: [{ type: "bulletListItem", content: [text("one")] }],
        },
      ],
      expected: '{% hint style="success" %}\n\nDo\n\n* one\n\n{% endhint %}\n',
    },
    {
      name: "a page link is its label",
      blocks: [paragraph(text("See "), { type: "pageLink", props: { pageId: "p1", label: "Setup" } }, text(" now"))],
      expected: "See Setup now\n",
    },
    {
      name: "a page link inside a table cell is its label too",
      blocks: [
        {
          type: "table",
          content: {
            type: "tableContent",
            headerRows: 1,
            rows: [
              { cells: [[text("Page")], [text("Link")]] },
              {
                cells: [[text("Setup")], [text("see "), { type: "pageLink", props: { pageId: "p1", label: "Setup" } }]],
              },
            ],
          },
        },
      ],
      expected: "| Page  | Link      |\n| ----- | --------- |\n| Setup | see Setup |\n",
    },
    {
      name: "superscript, subscript and both",
      blocks: [
        paragraph(
          text("x"),
          text("2", { superscript: true }),
          text(" H"),
          text("2", { subscript: true }),
          text(" "),
          text("2", { superscript: true, subscript: true }),
        ),
      ],
      expected: "x^2^ H~2~ ~^2^~\n",
    },
    {
      name: "a diagram is a mermaid fence and its children follow it",
      blocks: [{ type: "diagram", props: { source: "graph TD\n  A-->B" }, children: [paragraph(text("after"))] }],
      expected: "```mermaid\ngraph TD\n  A-->B\n```\n\nafter\n",
    },
    {
      name: "a chart is a quorvel-chart fence with its spec indented",
      blocks: [{ type: "chart", props: { spec: '{"type":"pie","data":{"columns":["L","A"],"rows":[]}}' } }],
      expected:
        '```quorvel-chart\n{\n  "type": "pie",\n  "data": {\n    "columns": [\n      "L",\n      "A"\n    ],\n    "rows": []\n  }\n}\n```\n',
    },
    {
      name: "a chart spec that does not parse is written as it is",
      blocks: [{ type: "chart", props: { spec: "{broken" } }],
      expected: "```quorvel-chart\n{broken\n```\n",
    },
    {
      name: "a chart without a spec is an empty object",
      blocks: [{ type: "chart", props: {} }],
      expected: "```quorvel-chart\n{}\n```\n",
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const before = structuredClone(c.blocks);
      expect(await blocksToMarkdown(c.blocks)).toBe(c.expected);
      expect(c.blocks, "the input is left as it was").toEqual(before);
    });
  }
});

describe("blocks whose content is a plain text, as imports store them", () => {
  const cases: { name: string; blocks: PageBlock[]; expected: string }[] = [
    {
      name: "headings, paragraphs and list items",
      blocks: [
        { type: "heading", props: { level: 2 }, content: "Annual Report" },
        { type: "paragraph", content: "The year brought *steady* work." },
        { type: "bulletListItem", content: "first" },
        { type: "numberedListItem", content: "step" },
        { type: "checkListItem", props: { checked: true }, content: "done" },
        { type: "quote", content: "quoted" },
      ],
      expected:
        "## Annual Report\n\nThe year brought \\*steady\\* work.\n\n* first\n\n1. step\n\n* [x] done\n\n> quoted\n",
    },
    {
      name: "a hint, a toggle and a code block",
      blocks: [
        { type: "hint", props: { style: "info" }, content: "Mind the gap" },
        { type: "toggleListItem", content: "More" },
        { type: "codeBlock", props: { language: "sh" }, content: "ls -l" },
      ],
      expected:
        '{% hint style="info" %}\n\nMind the gap\n\n{% endhint %}\n\n<details>\n<summary>More</summary>\n\n</details>\n\n```sh\nls -l\n```\n',
    },
    {
      name: "table cells",
      blocks: [
        {
          type: "table",
          content: { type: "tableContent", rows: [{ cells: ["A", { type: "tableCell", content: "B" }] }] },
        },
      ],
      expected: "| A | B |\n| - | - |\n",
    },
    {
      name: "an empty text is an empty paragraph",
      blocks: [
        { type: "paragraph", content: "" },
        { type: "paragraph", content: "end" },
      ],
      expected: "<br>\n\nend\n",
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      expect(await blocksToMarkdown(c.blocks)).toBe(c.expected);
    });
  }

  it("writes every word of a page's search text and reads them back", async () => {
    const blocks: PageBlock[] = [
      { type: "heading", props: { level: 1 }, content: "Installation guide" },
      { type: "paragraph", content: "Unpack the archive into a folder of your choice." },
      { type: "bulletListItem", content: "Linux needs glibc 2.36" },
      { type: "paragraph", content: "Steps: run [setup] and #check the_log" },
    ];
    const words = (text: string) => text.split(/\s+/).filter((word) => word !== "");
    const markdown = await blocksToMarkdown(blocks);
    const back = indexText(await markdownToBlocks(markdown));
    expect(words(back)).toEqual(words(indexText(blocks)));
  });
});

describe("markdownToBlocks", () => {
  const cases: { name: string; markdown: string; expected: unknown[] }[] = [
    {
      name: "a hint without a style is an info hint",
      markdown: "{% hint %}\nText\n{% endhint %}",
      expected: [{ type: "hint", props: { style: "info" }, content: [text("Text")], children: [] }],
    },
    {
      name: "a hint's paragraphs become lines of one hint",
      markdown: '{% hint style="warning" %}\nA\n\nB\n{% endhint %}',
      expected: [
        { type: "hint", props: { style: "warning" }, content: [text("A"), text("\n"), text("B")], children: [] },
      ],
    },
    {
      name: "an unknown style is info",
      markdown: '{% hint style="note" %}\nA\n{% endhint %}',
      expected: [{ type: "hint", props: { style: "info" }, content: [text("A")] }],
    },
    {
      name: "a hint's list becomes its child",
      markdown: '{% hint style="success" %}\n\nDo\n\n* one\n\n{% endhint %}\n',
      expected: [
        {
          type: "hint",
          props: { style: "success" },
          content: [text("Do")],
          children: [{ type: "bulletListItem", content: [text("one")] }],
        },
      ],
    },
    {
      name: "text around a hint stays in order",
      markdown: "before\n\n{% hint %}in{% endhint %}\n\nafter",
      expected: [
        { type: "paragraph", content: [text("before")] },
        { type: "hint", content: [text("in")] },
        { type: "paragraph", content: [text("after")] },
      ],
    },
    {
      name: "the first closing tag ends a region",
      markdown: "{% hint %}a{% hint %}b{% endhint %}c{% endhint %}",
      expected: [
        { type: "hint", content: [text("a{% hint %}b")] },
        { type: "paragraph", content: [text("c{% endhint %}")] },
      ],
    },
    {
      name: "a backslash after the opening tag and at the body's end is dropped",
      markdown: '{% hint style="danger" %}\\\nStop\\\n{% endhint %}',
      expected: [{ type: "hint", props: { style: "danger" }, content: [text("Stop")] }],
    },
    {
      name: "a region inside a fence is code, one after the fence is a hint",
      markdown: "```\n{% hint %}\nin code\n{% endhint %}\n```\n\n{% hint %}\nout\n{% endhint %}",
      expected: [
        { type: "codeBlock", content: [text("{% hint %}\nin code\n{% endhint %}")] },
        { type: "hint", content: [text("out")] },
      ],
    },
    {
      name: "a tilde fence is not closed by backticks",
      markdown: "~~~\n```\n{% hint %}x{% endhint %}\n~~~",
      expected: [{ type: "codeBlock", content: [text("```\n{% hint %}x{% endhint %}")] }],
    },
    {
      name: "a fence of four backticks holds a line of three and the hint text after it",
      markdown: "````md\n```\n{% hint %}\nx\n{% endhint %}\n```\n````\n\nafter",
      expected: [
        { type: "codeBlock", content: [text("```\n{% hint %}\nx\n{% endhint %}\n```")] },
        { type: "paragraph", content: [text("after")] },
      ],
    },
    {
      name: "hint text in a code block of a list item stays code of that item",
      markdown: "-   item\n\n    ```\n    {% hint %}\n    x\n    {% endhint %}\n    ```\n",
      expected: [
        {
          type: "bulletListItem",
          content: [text("item")],
          children: [{ type: "codeBlock", content: [text("{% hint %}\nx\n{% endhint %}")] }],
        },
      ],
    },
    {
      name: "hint text in an indented code block is code",
      markdown: "text\n\n    {% hint %}\n    x\n    {% endhint %}\n",
      expected: [
        { type: "paragraph", content: [text("text")] },
        { type: "codeBlock", content: [text("{% hint %}\nx\n{% endhint %}")] },
      ],
    },
    {
      name: "a hint inside a list item stays in that item and the list stays one",
      markdown: '- one\n\n  {% hint style="warning" %}\n  careful\n  {% endhint %}\n- two\n',
      expected: [
        {
          type: "bulletListItem",
          content: [text("one")],
          children: [{ type: "hint", props: { style: "warning" }, content: [text("careful")], children: [] }],
        },
        { type: "bulletListItem", content: [text("two")], children: [] },
      ],
    },
    {
      name: "a hint inside a quote is a hint of that quote",
      markdown: '> {% hint style="danger" %}\n> Stop\n> {% endhint %}\n',
      expected: [
        {
          type: "quote",
          content: [],
          children: [{ type: "hint", props: { style: "danger" }, content: [text("Stop")] }],
        },
      ],
    },
    {
      name: "an opening tag whose closing tag lies in another list item stays text",
      markdown: "- {% hint %} a\n- b {% endhint %}\n",
      expected: [
        { type: "bulletListItem", content: [text("{% hint %} a")] },
        { type: "bulletListItem", content: [text("b {% endhint %}")] },
      ],
    },
    {
      name: "a fence left open holds everything after it",
      markdown: "```\ncode\n{% hint %}x{% endhint %}",
      expected: [{ type: "codeBlock" }],
    },
    {
      name: "subscript in the middle of a word",
      markdown: "H~2~O",
      expected: [{ type: "paragraph", content: [text("H"), text("2", { subscript: true }), text("O")] }],
    },
    {
      name: "superscript at the end keeps the other styles",
      markdown: "**x^2^**",
      expected: [
        { type: "paragraph", content: [text("x", { bold: true }), text("2", { bold: true, superscript: true })] },
      ],
    },
    {
      name: "markers with white space inside them stay text",
      markdown: "a ^ b ^ c",
      expected: [{ type: "paragraph", content: [text("a ^ b ^ c")] }],
    },
    {
      name: "inline code keeps its markers",
      markdown: "`x^2^`",
      expected: [{ type: "paragraph", content: [text("x^2^", { code: true })] }],
    },
    {
      name: "a code block keeps its markers",
      markdown: "```\nx^2^ H~2~O\n```",
      expected: [{ type: "codeBlock", content: [text("x^2^ H~2~O")] }],
    },
    {
      name: "a mermaid fence is a diagram with its source trimmed",
      markdown: "```mermaid\n\ngraph TD\n  A-->B\n\n```",
      expected: [{ type: "diagram", props: { source: "graph TD\n  A-->B" } }],
    },
    {
      name: "a mermaid fence of blanks stays a code block",
      markdown: "```mermaid\n   \n```",
      expected: [{ type: "codeBlock", props: { language: "mermaid" } }],
    },
    {
      name: "a quorvel-chart fence is a chart with its spec compact",
      markdown:
        '```quorvel-chart\n{\n  "type": "bar",\n  "data": { "columns": ["L", "A"], "rows": [["Q1", 4]] }\n}\n```',
      expected: [{ type: "chart", props: { spec: '{"type":"bar","data":{"columns":["L","A"],"rows":[["Q1",4]]}}' } }],
    },
    {
      name: "a quorvel-chart fence without columns stays a code block",
      markdown: '```quorvel-chart\n{"type": "bar", "data": {}}\n```',
      expected: [{ type: "codeBlock", props: { language: "quorvel-chart" } }],
    },
    {
      name: "a quorvel-chart fence that does not parse stays a code block",
      markdown: "```quorvel-chart\n{broken\n```",
      expected: [{ type: "codeBlock", props: { language: "quorvel-chart" } }],
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      expect(await markdownToBlocks(c.markdown)).toMatchObject(c.expected);
    });
  }

  it("reads CR LF and lone CR line ends as LF", async () => {
    const lf = "# Title\n\n{% hint %}\nA\n\nB\n{% endhint %}\n\n```mermaid\ngraph TD\n```\n- item\n";
    const strip = (blocks: unknown) =>
      JSON.parse(JSON.stringify(blocks, (key, value) => (key === "id" ? undefined : value)));
    expect(strip(await markdownToBlocks(lf.replaceAll("\n", "\r\n")))).toEqual(strip(await markdownToBlocks(lf)));
    expect(strip(await markdownToBlocks(lf.replaceAll("\n", "\r")))).toEqual(strip(await markdownToBlocks(lf)));
  });
});

describe("round trips", () => {
  const strip = (blocks: unknown) =>
    JSON.parse(JSON.stringify(blocks, (key, value) => (key === "id" ? undefined : value)));
  const cases: { name: string; blocks: PageBlock[] }[] = [
    {
      name: "a hint with a list",
      blocks: [
        {
          type: "hint",
          props: { style: "warning" },
          content: [text("Do")],
          children: [{ type: "bulletListItem", content: [text("one")] }],
        },
      ],
    },
    { name: "a diagram", blocks: [{ type: "diagram", props: { source: "sequenceDiagram\n  A->>B: hi" } }] },
    {
      name: "a chart",
      blocks: [
        {
          type: "chart",
          props: { spec: '{"type":"line","data":{"columns":["L","A"],"rows":[["x",1]]},"options":{"legend":true}}' },
        },
      ],
    },
    {
      name: "superscript and subscript",
      blocks: [
        paragraph(
          text("E=mc"),
          text("2", { superscript: true }),
          text(" H"),
          text("2", { subscript: true }),
          text("O"),
        ),
      ],
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const back = await markdownToBlocks(await blocksToMarkdown(c.blocks));
      expect(back).toMatchObject(strip(c.blocks));
    });
  }
});

describe("htmlToBlocks", () => {
  it("gives one empty paragraph for an empty text", async () => {
    expect(await htmlToBlocks("")).toMatchObject([{ type: "paragraph", content: [] }]);
  });
  it("reads headings and keeps ^ and ~ as text", async () => {
    expect(await htmlToBlocks("<h2>Title</h2><p>x^2^</p>")).toMatchObject([
      { type: "heading", props: { level: 2 }, content: [text("Title")] },
      { type: "paragraph", content: [text("x^2^")] },
    ]);
  });
});

describe("looksLikeMarkdown", () => {
  const yes = [
    "# Title",
    "- item",
    "1. first",
    "> quote",
    "| a | b |",
    "see [docs](./docs.md)",
    "**bold**",
    "text\n\n   \n  * nested",
    "```\ncode",
    "~~~",
    "{% hint %}",
    "#\nnext",
    "use `npm ci` here",
  ];
  const no = ["Hello world", "a | b", "#hashtag", "1.5 litres", ">quote", "**not\nbold**", "[a](\n)", "", "-item"];
  for (const sample of yes)
    it(`true for ${JSON.stringify(sample)}`, () => expect(looksLikeMarkdown(sample)).toBe(true));
  for (const sample of no)
    it(`false for ${JSON.stringify(sample)}`, () => expect(looksLikeMarkdown(sample)).toBe(false));
});

describe("normalizeNewlines", () => {
  it("turns CR LF and lone CR into LF and leaves LF", () => {
    expect(normalizeNewlines("a\r\nb\rc\nd\r\r\n")).toBe("a\nb\nc\nd\n\n");
  });
});
