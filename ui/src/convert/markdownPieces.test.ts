import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { readmeFiles } from "../../test/readmeCorpus";
import { markdownPieces, PIECE_LENGTH } from "./markdownPieces";
import { readMarkdown, readMarkdownPieces } from "./markdownRead";

const withoutIds = (blocks: unknown) =>
  JSON.parse(JSON.stringify(blocks, (key, value) => (key === "id" ? undefined : value)));

// The README files of the installed packages, one after another.
function corpus(): string {
  return readmeFiles()
    .map((file) =>
      readFileSync(file, "utf8")
        .replace(/^\uFEFF/, "")
        .trimEnd(),
    )
    .join("\n\n");
}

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

  it("reads a long run of real documents in pieces exactly as it reads them whole", () => {
    const text = corpus().slice(0, 6 * PIECE_LENGTH);
    const pieces = markdownPieces(text);
    expect(pieces.length).toBeGreaterThan(3);
    expect(withoutIds(readMarkdown(text))).toEqual(withoutIds(readMarkdownPieces([text])));
  });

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
