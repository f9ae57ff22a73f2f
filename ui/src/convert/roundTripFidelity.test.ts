// Markdown that CommonMark reads one way must be read that way, and what is written must read back as it
// went out: one case per form that the editor package's converters lost or changed.
import { describe, expect, it } from "vitest";
import type { PageBlock } from "../content/blockShape";
import { blocksToMarkdown, markdownToBlocks } from "./markdownConversions";
import { MAX_NESTING } from "./syntaxTreeReader";

const text = (value: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: value, styles });
const paragraph = (...content: unknown[]): PageBlock => ({ type: "paragraph", content });
const cell = (value: string, spans: Record<string, number> = {}) => ({
  type: "tableCell",
  content: [text(value)],
  props: { colspan: 1, rowspan: 1, ...spans },
});
const withoutIds = (blocks: unknown) =>
  JSON.parse(JSON.stringify(blocks, (key, value) => (key === "id" ? undefined : value)));

describe("reading", () => {
  const cases: { name: string; markdown: string; expected: unknown[] }[] = [
    {
      name: "an ordered list starting at 2 right after indented code is a list",
      markdown: "Intro:\n\n    code here\n\n2. Run the tests.\n3. Ship it.\n",
      expected: [
        paragraph(text("Intro:")),
        { type: "codeBlock", content: [text("code here")] },
        { type: "numberedListItem", props: { start: 2 }, content: [text("Run the tests.")] },
        { type: "numberedListItem", content: [text("Ship it.")] },
      ],
    },
    {
      name: "items after indented code keep their fenced blocks and a later definition",
      markdown:
        "    $ make\n\n4. Build:\n\n   ```sh\n   make [all]\n   ```\n5. See [docs].\n\n[docs]: https://example.com/d\n",
      expected: [
        { type: "codeBlock", content: [text("$ make")] },
        {
          type: "numberedListItem",
          props: { start: 4 },
          content: [text("Build:")],
          children: [{ type: "codeBlock", props: { language: "sh" }, content: [text("make [all]")] }],
        },
        {
          type: "numberedListItem",
          content: [text("See "), { type: "link", href: "https://example.com/d", content: [text("docs")] }, text(".")],
        },
      ],
    },
    {
      name: "two footnote references stay references and a superscript after them stays one",
      markdown: "Uses namespaces[^1] and cgroups[^2], x^2^.\n\n[^1]: Linux namespaces.\n",
      expected: [
        paragraph(text("Uses namespaces[^1] and cgroups[^2], x"), text("2", { superscript: true }), text(".")),
        paragraph(text("[^1]: Linux namespaces.")),
      ],
    },
    {
      name: "an HTML link keeps its address and its styles",
      markdown: 'Read <a href="https://example.com/g?a=1&amp;b=2">the **guide**</a> first.',
      expected: [
        paragraph(
          text("Read "),
          {
            type: "link",
            href: "https://example.com/g?a=1&b=2",
            content: [text("the "), text("guide", { bold: true })],
          },
          text(" first."),
        ),
      ],
    },
    {
      name: "an HTML link never closed is its text",
      markdown: 'Read <a href="https://example.com">on',
      expected: [paragraph(text("Read on"))],
    },
    {
      name: "a centred HTML paragraph with a picture keeps the picture",
      markdown: '<p align="center">\n  <img src="docs/logo.png" alt="Logo" width="200">\n</p>\n\nText',
      expected: [{ type: "image", props: { url: "docs/logo.png", name: "Logo" } }, paragraph(text("Text"))],
    },
    {
      name: "a badge keeps its link and its picture",
      markdown: "[![Build](https://ci.example.com/badge.svg)](https://ci.example.com/run)",
      expected: [
        paragraph({ type: "link", href: "https://ci.example.com/run", content: [text("Build")] }),
        { type: "image", props: { url: "https://ci.example.com/badge.svg", name: "Build" } },
      ],
    },
    {
      name: "an HTML table is a table with a header row, its short rows filled",
      markdown:
        "<table>\n<tr><th>Name</th><th>Use</th></tr>\n<tr><td><b>cmake</b></td><td>build &amp; test</td></tr>\n<tr><td>x</td></tr>\n</table>",
      expected: [
        {
          type: "table",
          content: {
            type: "tableContent",
            columnWidths: [null, null],
            headerRows: 1,
            rows: [
              { cells: [{ content: [text("Name")] }, { content: [text("Use")] }] },
              { cells: [{ content: [text("cmake")] }, { content: [text("build & test")] }] },
              { cells: [{ content: [text("x")] }, { content: [] }] },
            ],
          },
        },
      ],
    },
    {
      name: "a list item wrapped over two lines is one paragraph",
      markdown: "- item one\n  continued\n- item two",
      expected: [
        { type: "bulletListItem", content: [text("item one continued")], children: [] },
        { type: "bulletListItem", content: [text("item two")], children: [] },
      ],
    },
    {
      name: "reference links and images resolve and their definitions vanish",
      markdown: "See [the docs][d] and ![logo][l].\n\n[d]: https://example.com/docs\n[l]: logo.png",
      expected: [
        {
          type: "paragraph",
          content: [
            text("See "),
            { type: "link", href: "https://example.com/docs", content: [text("the docs")] },
            text(" and "),
          ],
        },
        { type: "image", props: { url: "logo.png", name: "logo" } },
        { type: "paragraph", content: [text(".")] },
      ],
    },
    {
      name: "indented code keeps its lines, spaces and underscores",
      markdown: "Text\n\n    a  __b__\n      c\n",
      expected: [paragraph(text("Text")), { type: "codeBlock", content: [text("a  __b__\n  c")] }],
    },
    {
      name: "a self-closing anchor leaves later fences code",
      markdown: '<a name="x" />\n\n# Title\n\n```js\none\n```\n\n```sh\ntwo\n```',
      expected: [
        { type: "heading", content: [text("Title")] },
        { type: "codeBlock", props: { language: "js" }, content: [text("one")] },
        { type: "codeBlock", props: { language: "sh" }, content: [text("two")] },
      ],
    },
    {
      name: "a byte order mark before a heading",
      markdown: "\uFEFF# Title",
      expected: [{ type: "heading", props: { level: 1 }, content: [text("Title")] }],
    },
    {
      // The editor holds no code inside a link: the text and the address stay, the code style gives way.
      name: "a link whose text is inline code keeps its text and its address",
      markdown: "[`fixup!`](https://example.com/f)",
      expected: [paragraph({ type: "link", href: "https://example.com/f", content: [text("fixup!")] })],
    },
    {
      name: "code beside bold, italic or strike gives way to them",
      markdown: "**`make`** builds *`it`* ~~`now`~~",
      expected: [
        paragraph(
          text("make", { bold: true }),
          text(" builds "),
          text("it", { italic: true }),
          text(" "),
          text("now", { strike: true }),
        ),
      ],
    },
    {
      name: "a soft line break is a space, a hard one a line break",
      markdown: "one\ntwo  \nthree",
      expected: [paragraph(text("one two\nthree"))],
    },
    {
      name: "superscript inside subscript keeps both",
      markdown: "~^2^~",
      expected: [paragraph(text("2", { superscript: true, subscript: true }))],
    },
    {
      name: "a collapsible section is a toggle item: the summary its text, the body its children",
      markdown:
        "<details open>\n  <summary><b>Click</b> to see</summary>\n\nBody **x**\n\n```js\nc\n```\n</details>\nafter",
      expected: [
        {
          type: "toggleListItem",
          content: [text("Click", { bold: true }), text(" to see")],
          children: [
            paragraph(text("Body "), text("x", { bold: true })),
            { type: "codeBlock", props: { language: "js" }, content: [text("c")] },
          ],
        },
        paragraph(text("after")),
      ],
    },
    {
      name: "a collapsible section on one line keeps its body's text",
      markdown: "<details><summary>One &amp; two</summary>all in one</details>",
      expected: [{ type: "toggleListItem", content: [text("One & two")], children: [paragraph(text("all in one"))] }],
    },
    {
      name: "a line holding only a line break tag is an empty paragraph",
      markdown: "a\n\n<br>\n\nb\n\n<br/>\n\n<br />\n\nc",
      expected: [
        paragraph(text("a")),
        { type: "paragraph", content: [] },
        paragraph(text("b")),
        { type: "paragraph", content: [] },
        { type: "paragraph", content: [] },
        paragraph(text("c")),
      ],
    },
    {
      name: "a picture in a table cell becomes a link to it, named by its alternative text or a picture sign",
      markdown: "| a | b |\n| - | - |\n| ![logo](img/logo.png) | ![](https://e.com/~x/~y.png) |",
      expected: [
        {
          type: "table",
          content: {
            rows: [
              { cells: [{ content: [text("a")] }, { content: [text("b")] }] },
              {
                cells: [
                  { content: [{ type: "link", href: "img/logo.png", content: [text("logo")] }] },
                  {
                    content: [{ type: "link", href: "https://e.com/~x/~y.png", content: [text("\u{1F5BC}")] }],
                  },
                ],
              },
            ],
          },
        },
      ],
    },
    {
      name: "an address shown as its own link's text keeps its markers",
      markdown: "<https://e.com/~x/~y> and https://e.com/^a^",
      expected: [
        paragraph(
          { type: "link", href: "https://e.com/~x/~y", content: [text("https://e.com/~x/~y")] },
          text(" and "),
          { type: "link", href: "https://e.com/^a^", content: [text("https://e.com/^a^")] },
        ),
      ],
    },
    {
      name: "escaped markers stay text",
      markdown: "H\\~2\\~O and x\\^2\\^",
      expected: [paragraph(text("H~2~O and x^2^"))],
    },
    {
      name: "inside a list item, a list starting at 3 right after indented code is a list",
      markdown: "- Steps:\n\n      make\n\n  3. Run it.\n  4. Ship it.\n",
      expected: [
        {
          type: "bulletListItem",
          content: [text("Steps:")],
          children: [
            { type: "codeBlock", content: [text("make")] },
            { type: "numberedListItem", props: { start: 3 }, content: [text("Run it.")] },
            { type: "numberedListItem", content: [text("Ship it.")] },
          ],
        },
      ],
    },
    {
      name: "a bare address with a scheme or www. is a link; a file name is not",
      markdown: "Go to www.example.com/a or https://e.org, not README.md or setup.py.",
      expected: [
        paragraph(
          text("Go to "),
          { type: "link", href: "http://www.example.com/a", content: [text("www.example.com/a")] },
          text(" or "),
          { type: "link", href: "https://e.org", content: [text("https://e.org")] },
          text(", not README.md or setup.py."),
        ),
      ],
    },
    {
      name: "an address keeps its letters as written, never percent-encoded",
      markdown: "[Über](<./docs/über uns.md>) and [b](https://e.com/a%20b?q=ä)",
      expected: [
        paragraph({ type: "link", href: "./docs/über uns.md", content: [text("Über")] }, text(" and "), {
          type: "link",
          href: "https://e.com/a%20b?q=ä",
          content: [text("b")],
        }),
      ],
    },
    {
      name: "a footnote definition stays in its place with its indented paragraphs",
      markdown: "Text[^n].\n\n[^n]: First line\n    still the note.\n\n    Second paragraph.\n\nAfter.",
      expected: [
        paragraph(text("Text[^n].")),
        paragraph(text("[^n]: First line still the note.")),
        paragraph(text("Second paragraph.")),
        paragraph(text("After.")),
      ],
    },
  ];
  for (const c of cases) it(c.name, async () => expect(await markdownToBlocks(c.markdown)).toMatchObject(c.expected));

  it("gives whole blocks: an id, every property with its default, children", async () => {
    const [block] = await markdownToBlocks("text");
    expect(block).toEqual({
      id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      type: "paragraph",
      props: { backgroundColor: "default", textColor: "default", textAlignment: "left" },
      content: [text("text")],
      children: [],
    });
  });

  // Deeper than the editor holds; not much deeper, since the parser's time grows faster than the depth.
  const deep = MAX_NESTING + 30;
  it("keeps every item of a list nested deeper than the editor holds, and adds none", async () => {
    const markdown = Array.from({ length: deep }, (_, depth) => `${"  ".repeat(depth)}- level ${depth}`).join("\n");
    const found: { text: string; depth: number }[] = [];
    const walk = (blocks: PageBlock[], depth: number) => {
      for (const block of blocks) {
        found.push({ text: (block.content as { text: string }[])[0]?.text ?? "", depth });
        walk(block.children as PageBlock[], depth + 1);
      }
    };
    walk(await markdownToBlocks(markdown), 0);
    expect(found.map((entry) => entry.text)).toEqual(Array.from({ length: deep }, (_, depth) => `level ${depth}`));
    expect(Math.max(...found.map((entry) => entry.depth))).toBe(MAX_NESTING - 1);
  });

  it("reads emphasis nested thousands deep without running out of stack, its text and styles kept", async () => {
    const depth = 3000;
    const blocks = await markdownToBlocks(`${"*a **a ".repeat(depth)}b${" a** a*".repeat(depth)}`);
    const items = (blocks[0].content as { text: string; styles: Record<string, unknown> }[]) ?? [];
    expect(items.map((item) => item.text).join("")).toBe(`${"a a ".repeat(depth)}b${" a a".repeat(depth)}`);
    expect(items.at(-1)?.styles).toEqual({ italic: true });
    expect(items.find((item) => item.text.includes("b"))?.styles).toEqual({ bold: true, italic: true });
  });

  // Nestings far past what the parser and the editor hold: read without running out of stack, text kept.
  const hostile: { name: string; markdown: string }[] = [
    { name: "list items on one line", markdown: `${"- ".repeat(500)}deepest` },
    { name: "footnote definitions in footnote definitions", markdown: `${"[^a]: ".repeat(5000)}deepest` },
    {
      name: "collapsible sections",
      markdown: `${"<details><summary>s</summary>\n\n".repeat(3000)}deepest\n\n${"</details>\n\n".repeat(3000)}`,
    },
  ];
  for (const { name, markdown } of hostile)
    it(`keeps the text of ${name} nested thousands deep`, async () => {
      const json = JSON.stringify(await markdownToBlocks(`${markdown}\n\nafter`));
      expect(json).toMatch(/"text":"[^"]*deepest"/);
      expect(json).toContain('"text":"after"');
    });

  it.each([
    { name: "a list of 300,000 items", markdown: "- item\n".repeat(300_000), blocks: 300_000, items: 1 },
    { name: "a paragraph of 300,000 styled runs", markdown: "a**".repeat(300_000), blocks: 1, items: 300_000 },
  ])(
    "reads $name without running out of stack",
    async ({ markdown, blocks, items }) => {
      const read = await markdownToBlocks(markdown);
      expect(read).toHaveLength(blocks);
      expect((read[0].content as unknown[]).length).toBe(items);
    },
    60_000,
  );

  it("reads thousands of nested quotes without running out of stack, their text kept and no empty quote added", async () => {
    const blocks = await markdownToBlocks(`${"> ".repeat(3000)}deep text\n`);
    let depth = 0;
    let deepest = blocks;
    for (let level = blocks; level.length > 0; level = level[0].children as PageBlock[]) {
      depth += 1;
      deepest = level;
    }
    expect(depth).toBe(MAX_NESTING);
    expect(withoutIds(deepest)).toMatchObject([{ type: "quote", content: [text("deep text")], children: [] }]);
  });
});

describe("writing", () => {
  const cases: { name: string; blocks: PageBlock[]; expected: string }[] = [
    {
      name: "footnote references and definitions go out as footnotes, an undefined label as text",
      blocks: [
        paragraph(text("Uses namespaces[^1] and cgroups[^2], not [^x].")),
        paragraph(text("[^1]: Linux namespaces.")),
        paragraph(text("[^2]: Control "), text("groups", { bold: true }), text(".")),
      ],
      expected:
        "Uses namespaces[^1] and cgroups[^2], not \\[^x].\n\n[^1]: Linux namespaces.\n\n[^2]: Control **groups**.\n",
    },
    {
      name: "a merged cell leaves the places it covers empty, so later cells keep their columns",
      blocks: [
        {
          type: "table",
          content: {
            type: "tableContent",
            rows: [
              { cells: [cell("a", { colspan: 2 }), cell("b")] },
              { cells: [cell("c", { rowspan: 2 }), cell("d"), cell("e")] },
              { cells: [cell("f"), cell("g")] },
            ],
          },
        },
      ],
      expected: "| a |   | b |\n| - | - | - |\n| c | d | e |\n|   | f | g |\n",
    },
    {
      name: "text that reads as Markdown is escaped where it would change meaning",
      blocks: [
        paragraph(text("2024. A year of growth.")),
        paragraph(text("# not a heading")),
        paragraph(text("> not a quote")),
        paragraph(text("- not an item")),
        paragraph(text("*not emphasis* and a_b_c")),
      ],
      expected:
        "2024\\. A year of growth.\n\n\\# not a heading\n\n\\> not a quote\n\n\\- not an item\n\n\\*not emphasis\\* and a_b_c\n",
    },
    {
      name: "a list item's children are indented under it",
      blocks: [
        {
          type: "bulletListItem",
          content: [text("item")],
          children: [
            { type: "codeBlock", props: { language: "js" }, content: [text("code()")] },
            paragraph(text("more")),
          ],
        },
      ],
      expected: "* item\n  ```js\n  code()\n  ```\n  more\n",
    },
    {
      name: "superscript in a table cell and a page link in a cell",
      blocks: [
        {
          type: "table",
          content: {
            type: "tableContent",
            rows: [
              { cells: [[text("E=mc"), text("2", { superscript: true })], [text("see")]] },
              { cells: [[text("x")], [{ type: "pageLink", props: { pageId: "p", label: "Target Page" } }]] },
            ],
          },
        },
      ],
      expected: "| E=mc^2^ | see         |\n| ------- | ----------- |\n| x       | Target Page |\n",
    },
    {
      name: "a link that holds superscript stays one link",
      blocks: [paragraph({ type: "link", href: "u", content: [text("E=mc"), text("2", { superscript: true })] })],
      expected: "[E=mc^2^](u)\n",
    },
    {
      name: "a toggle item is a collapsible section with its text in the summary",
      blocks: [
        {
          type: "toggleListItem",
          content: [text("Details <here> & "), text("now", { bold: true })],
          children: [paragraph(text("inside"))],
        },
      ],
      expected: "<details>\n<summary>Details &lt;here&gt; &amp; <b>now</b></summary>\n\ninside\n\n</details>\n",
    },
    {
      name: "an empty paragraph between blocks is a line break tag, and none is written at the end",
      blocks: [paragraph(text("a")), paragraph(), paragraph(text("b")), paragraph(), paragraph()],
      expected: "a\n\n<br>\n\nb\n",
    },
    {
      name: "a soft space stays a space",
      blocks: [paragraph(text("one two"))],
      expected: "one two\n",
    },
  ];
  for (const c of cases) it(c.name, async () => expect(await blocksToMarkdown(c.blocks)).toBe(c.expected));
});

describe("round trips", () => {
  const cases: { name: string; blocks: PageBlock[] }[] = [
    {
      name: "literal markers",
      blocks: [paragraph(text("H~2~O, x^2^ and ~~not struck~~"))],
    },
    {
      name: "superscript inside subscript",
      blocks: [paragraph(text("x"), text("2", { superscript: true, subscript: true }))],
    },
    {
      name: "a numbered item's code and nested list",
      blocks: [
        {
          type: "numberedListItem",
          content: [text("step")],
          children: [
            { type: "codeBlock", props: { language: "sh" }, content: [text("npm ci")] },
            { type: "bulletListItem", content: [text("note")] },
          ],
        },
      ],
    },
    {
      name: "toggle items with styled summaries, nested in each other and in a list",
      blocks: [
        {
          type: "toggleListItem",
          content: [
            text(" x^2^ "),
            text("code", { code: true }),
            { type: "link", href: "https://e.com/?a=1&b", content: [text("l")] },
          ],
          children: [
            paragraph(text("body")),
            { type: "toggleListItem", content: [text("inner")], children: [paragraph(text("deep"))] },
            {
              type: "bulletListItem",
              content: [text("item")],
              children: [{ type: "toggleListItem", content: [text("in a list")], children: [] }],
            },
          ],
        },
        paragraph(text("after")),
      ],
    },
    {
      name: "empty paragraphs between blocks, in a list item and in a hint",
      blocks: [
        paragraph(text("a")),
        paragraph(),
        paragraph(),
        { type: "bulletListItem", content: [text("item")], children: [paragraph(), paragraph(text("more"))] },
        { type: "hint", props: { style: "info" }, content: [text("note")], children: [paragraph()] },
        paragraph(text("b")),
      ],
    },
    {
      name: "superscript over a link and subscript over bold",
      blocks: [
        paragraph(
          text("see ", { superscript: true }),
          { type: "link", href: "https://example.com/x", content: [text("x", { superscript: true })] },
          text(" here", { superscript: true }),
          text(" and "),
          text("a", { subscript: true }),
          text("b", { subscript: true, bold: true }),
        ),
      ],
    },
    {
      name: "underline over bold",
      blocks: [paragraph(text("under ", { underline: true }), text("bold", { underline: true, bold: true }))],
    },
    {
      name: "a paragraph and a list item that end or begin with a line break",
      blocks: [
        paragraph(text("last line\n")),
        paragraph(text("\nfirst line")),
        { type: "bulletListItem", content: [text("item\n")] },
      ],
    },
    {
      name: "a numbered list that starts again at 7",
      blocks: [
        { type: "numberedListItem", props: { start: 3 }, content: [text("three")] },
        { type: "numberedListItem", content: [text("four")] },
        { type: "numberedListItem", props: { start: 7 }, content: [text("seven")] },
        { type: "numberedListItem", content: [text("eight")] },
      ],
    },
    {
      name: "footnote references with a superscript between them and their definitions",
      blocks: [
        paragraph(text("See [^a] and x"), text("2", { superscript: true }), text(" and [^b].")),
        paragraph(text("[^a]: First.")),
        paragraph(text("[^b]: Second.")),
      ],
    },
    {
      name: "an image with a caption",
      blocks: [{ type: "image", props: { url: "a.png", name: "Plan", caption: "The plan, drawn" } }],
    },
    {
      name: "underline, strike and bold italic",
      blocks: [
        paragraph(
          text("u", { underline: true }),
          text(" "),
          text("s", { strike: true }),
          text(" "),
          text("bi", { bold: true, italic: true }),
        ),
      ],
    },
  ];
  for (const c of cases)
    it(c.name, async () => {
      expect(await markdownToBlocks(await blocksToMarkdown(c.blocks))).toMatchObject(withoutIds(c.blocks));
    });
});
