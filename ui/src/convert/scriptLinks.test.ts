// Links to addresses that run script, through every converter that reads links from a document: each is kept
// as its text, while the ordinary link beside it stays a link.
import { Document, ExternalHyperlink, Packer, Paragraph, TextRun } from "docx";
import { describe, expect, it } from "vitest";
import type { PageBlock } from "../content/pageFile";
import { docxToBlocks } from "./docx";
import { htmlToBlocks } from "./html";
import { markdownToBlocks } from "./markdownConversions";

type Item = { type: string; text?: string; href?: string; content?: Item[] };

/** Every inline item of the blocks at every depth (table cells included), links with their text. */
function inlineOf(blocks: readonly PageBlock[]): string[] {
  const items: string[] = [];
  const read = (list: Item[]) => {
    for (const item of list) {
      if (item.type === "link")
        items.push(`link ${item.href} ${(item.content ?? []).map((part) => part.text).join("")}`);
      else if (item.type === "text") items.push(`text ${item.text}`);
    }
  };
  const walk = (list: readonly PageBlock[]) => {
    for (const block of list) {
      const content = block.content as Item[] | { rows: { cells: ({ content: Item[] } | Item[])[] }[] } | undefined;
      if (Array.isArray(content)) read(content);
      else if (content !== undefined)
        for (const row of content.rows) for (const cell of row.cells) read(Array.isArray(cell) ? cell : cell.content);
      walk((block.children as PageBlock[] | undefined) ?? []);
    }
  };
  walk(blocks);
  return items.filter((item) => item.trim() !== "text");
}

async function wordFile(links: [string, string][]): Promise<ArrayBuffer> {
  const children = links.map(
    ([href, label]) =>
      new Paragraph({ children: [new ExternalHyperlink({ link: href, children: [new TextRun(label)] })] }),
  );
  const bytes = await Packer.toBuffer(new Document({ sections: [{ children }] }));
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

describe("links to addresses that run script", () => {
  const cases: { name: string; read: () => Promise<PageBlock[]>; expected: string[] }[] = [
    {
      name: "Markdown inline, reference and angle-bracket links",
      read: () =>
        markdownToBlocks(
          "[one](javascript:alert(1)) [two][bad] <javascript:alert(3)> [four](data:text/html,x) [site](https://a.b)\n\n" +
            "[bad]: JAVASCRIPT:alert(2)\n",
        ),
      expected: ["text one two javascript:alert(3) four ", "link https://a.b site"],
    },
    {
      name: "Markdown pictures in table cells and links in lists",
      read: () =>
        markdownToBlocks(
          "| a | b |\n|---|---|\n| ![pic](javascript:x) | [ok](https://a.b) |\n\n- [item](vbscript:x)\n",
        ),
      expected: ["text a", "text b", "text pic", "link https://a.b ok", "text item"],
    },
    {
      name: "HTML",
      read: () =>
        htmlToBlocks(
          '<p><a href="javascript:alert(1)">one</a> <a href=" data:text/html;base64,PHNjcmlwdD4=">two</a> <a href="https://a.b">site</a></p>',
        ),
      expected: ["text one two ", "link https://a.b site"],
    },
    {
      name: "Word hyperlinks",
      read: async () =>
        docxToBlocks(
          await wordFile([
            ["javascript:alert(1)", "one"],
            ["data:text/html,<b>x</b>", "two"],
            ["https://a.b/", "site"],
          ]),
        ),
      expected: ["text one", "text two", "link https://a.b/ site"],
    },
  ];
  for (const c of cases) it(c.name, async () => expect(inlineOf(await c.read())).toEqual(c.expected));
});
