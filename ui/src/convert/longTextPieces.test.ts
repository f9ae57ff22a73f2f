import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { markdownPieces, PIECE_LENGTH } from "./longTextPieces";
import { readMarkdownPieces } from "./syntaxTreeReader";

const withoutIds = (blocks: unknown) =>
  JSON.parse(JSON.stringify(blocks, (key, value) => (key === "id" ? undefined : value)));

// A document of the shapes real documentation has, cut here into pieces far shorter than a long text's.
const guide = readFileSync(join(import.meta.dirname, "../../test/samples/guide.md"), "utf8");

describe("markdownPieces", () => {
  const filler = "word ".repeat(PIECE_LENGTH / 5);
  const cases: { name: string; text: string; pieces: number }[] = [
    { name: "a short text stays whole", text: "# a\n\ntext\n\n# b\n", pieces: 1 },
    { name: "a long text is cut before a heading", text: `${filler}\n\n# Next\n\ntext\n`, pieces: 2 },
    { name: "never inside fenced code", text: `${filler}\n\n\`\`\`\`\n\`\`\`\n\n# code\n\`\`\`\`\n`, pieces: 1 },
    { name: "never inside an HTML comment", text: `${filler}\n\n<!--\n\n# hidden\n-->\n`, pieces: 1 },
    {
      name: "never inside a collapsible section",
      text: `${filler}\n\n<details><summary>s</summary>\n\n# in\n\n</details>\n`,
      pieces: 1,
    },
    {
      name: "never inside a hint region",
      text: `${filler}\n\n{% hint style="info" %}\n\n# in\n\n{% endhint %}\n`,
      pieces: 1,
    },
    { name: "after a hint region closes", text: `{% hint %}\nx\n{% endhint %}\n${filler}\n\n# Next\n`, pieces: 2 },
    { name: "never where the heading follows a line of text", text: `${filler}\n# Next\n`, pieces: 1 },
  ];
  for (const c of cases)
    it(c.name, () => {
      const pieces = markdownPieces(c.text);
      expect(pieces.join("")).toBe(c.text);
      expect(pieces.length).toBe(c.pieces);
    });

  it.each([64, 256, 1024])(
    "reads a document cut into pieces of %i characters exactly as it reads it whole",
    (length) => {
      const pieces = markdownPieces(guide, length);
      expect(pieces.join("")).toBe(guide);
      expect(pieces.length).toBeGreaterThan(1);
      expect(withoutIds(readMarkdownPieces(pieces))).toEqual(withoutIds(readMarkdownPieces([guide])));
    },
  );

  it("reads references to definitions of later pieces, and of earlier ones, as the whole text reads them", () => {
    const pieces = [
      "See [a], ![b][] and [c][].\n\n",
      "# Two\n\n[a]: /first\n\nThen [a] and [d].\n\n",
      "# Three\n\n[a]: /second\n[b]: /b.png\n[c]: /c\n\n[d]\n\n[d]: /d\n",
    ];
    const blocks = readMarkdownPieces(pieces);
    expect(withoutIds(blocks)).toEqual(withoutIds(readMarkdownPieces([pieces.join("")])));
    expect(JSON.stringify(blocks)).toContain('"href":"/first"');
    expect(JSON.stringify(blocks)).not.toContain("/second");
  });
});
