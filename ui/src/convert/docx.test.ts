// Word import of files written by real writers (pandoc and the docx package), read by mammoth and the
// editor's HTML reading.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  arrayBufferOf,
  writeBasedHeadings,
  writeChartSample,
  writeEmpty,
  writeFieldNotes,
  writeLibreOfficeSample,
  writePng,
  writeReport,
} from "../../test/samples/wordSamples";
import type { PageBlock } from "../content/pageFile";
import { docxToBlocks } from "./docx";

let folder = "";
beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "quorvel-docx-"));
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));

type Inline = { type?: string; text?: string; href?: string; content?: Inline[] };

function textOf(content: unknown): string {
  return Array.isArray(content) ? (content as Inline[]).map((item) => item.text ?? textOf(item.content)).join("") : "";
}

// What a block shows: its type with its text, a heading's level, a picture's source, a table's cell texts.
function summary(block: PageBlock): unknown[] {
  const props = block.props as Record<string, unknown>;
  switch (block.type) {
    case "heading":
      return ["heading", props.level, textOf(block.content)];
    case "image":
      return props.name ? ["image", props.url, props.name] : ["image", props.url];
    case "table": {
      const rows = (block.content as { rows: { cells: { content: unknown }[] }[] }).rows;
      return ["table", rows.map((row) => row.cells.map((cell) => textOf(cell.content)))];
    }
    default: {
      const links = Array.isArray(block.content)
        ? (block.content as Inline[]).filter((item) => item.type === "link").map((item) => item.href)
        : [];
      return links.length > 0 ? [block.type, textOf(block.content), links] : [block.type, textOf(block.content)];
    }
  }
}

const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

describe("docxToBlocks", { timeout: 60_000 }, () => {
  test("pandoc's document: title, headings, both quote styles, lists, a table and a picture", async () => {
    const { docx, png } = writeFieldNotes(folder);
    expect((await docxToBlocks(docx)).map(summary)).toEqual([
      ["heading", 1, "Field Notes"],
      ["heading", 1, "Setting out"],
      ["paragraph", "The first day was calm and clear."],
      ["quote", "Well begun is half done."],
      ["quote", "Mind the gap."],
      ["heading", 2, "Supplies"],
      ["bulletListItem", "rope"],
      ["bulletListItem", "lamp"],
      ["numberedListItem", "pack"],
      ["numberedListItem", "leave"],
      [
        "table",
        [
          ["Item", "Count"],
          ["rope", "2"],
        ],
      ],
      ["image", `data:image/png;base64,${base64(png)}`],
    ]);
  });

  test("the docx package's report: a Title paragraph, Quote, Intense Quote and an inline PNG", async () => {
    const png = writePng(join(folder, "report.png"));
    expect((await docxToBlocks(await writeReport(png))).map(summary)).toEqual([
      ["heading", 1, "Quarterly Report"],
      ["heading", 2, "Overview"],
      ["quote", "Simplicity is the soul of efficiency."],
      ["quote", "Measure twice, cut once."],
      ["image", `data:image/png;base64,${base64(png)}`],
    ]);
  });

  test("LibreOffice's document: a link with a fragment, a picture in a sentence, a cell of two paragraphs", async () => {
    const { docx, png } = writeLibreOfficeSample(folder);
    expect((await docxToBlocks(docx)).map(summary)).toEqual([
      ["paragraph", "Read the installation guide first.", ["https://example.org/guide.html#install"]],
      ["paragraph", "Press the"],
      ["image", `data:image/png;base64,${base64(png)}`, "gear icon"],
      ["paragraph", "icon to open the settings."],
      ["table", [["Home", "12 Example Street\nSpringfield"]]],
    ]);
  });

  test("paragraph styles based on a heading style are headings of its level", async () => {
    expect((await docxToBlocks(await writeBasedHeadings())).map(summary)).toEqual([
      ["heading", 1, "Getting started"],
      ["heading", 2, "Tools"],
      ["heading", 1, "Going further"],
      ["paragraph", "A style based on itself is text."],
    ]);
  });

  test.each([
    { title: "Sales by quarter", mark: "Sales by quarter" },
    { title: null, mark: "Chart" },
  ])("a chart leaves its title, or the word Chart, as a paragraph: $mark", async ({ title, mark }) => {
    expect((await docxToBlocks(await writeChartSample(folder, title))).map(summary)).toEqual([
      ["paragraph", "Before the chart."],
      ["paragraph", mark],
      ["paragraph", "After the chart."],
    ]);
  });

  test("an empty document gives one empty paragraph", async () => {
    expect((await docxToBlocks(await writeEmpty())).map(summary)).toEqual([["paragraph", ""]]);
  });

  test("the caller's bytes are left as they were", async () => {
    const bytes = await writeEmpty();
    const copy = bytes.slice(0);
    await docxToBlocks(bytes);
    expect(new Uint8Array(bytes)).toEqual(new Uint8Array(copy));
  });

  test.each([
    {
      what: "a file cut short",
      bytes: async () => (await writeEmpty()).slice(0, 300),
      message: "Corrupted zip: can't find end of central directory",
    },
    {
      what: "a file that is no zip archive",
      bytes: async () => arrayBufferOf(new TextEncoder().encode("plain text")),
      message:
        "Can't find end of central directory : is this a zip file ? " +
        "If it is, see https://stuk.github.io/jszip/documentation/howto/read_zip.html",
    },
  ])("$what rejects with mammoth's error", async ({ bytes, message }) => {
    await expect(docxToBlocks(await bytes())).rejects.toThrow(message);
  });
});
