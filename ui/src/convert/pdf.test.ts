// @vitest-environment node
// PDF import of files written by a real PDF writer (cairo, and Ghostscript for the locked file): pdf.js reads
// them, the layout reading rebuilds the blocks. The samples' line breaks are set in ui/test/samples/pdf_samples.py.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { readPdfLines, type PdfReader } from "./pdf";
import {
  findBodySize,
  findLeftMargin,
  findRightEdge,
  headingLevelMapper,
  isHeadingLine,
  pagesToBlocks,
  type PdfBlock,
  type TextLine,
} from "./pdfLayout";
import { openLegacyReader, writePdfSamples } from "../../test/samples/legacyPdf";

let folder = "";
let reader: PdfReader;

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), "quorvel-pdf-"));
  writePdfSamples(folder);
  reader = await openLegacyReader();
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function sample(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(folder, name)));
}

async function linesOf(name: string): Promise<TextLine[][]> {
  return readPdfLines(reader, sample(name));
}

async function blocksOf(name: string): Promise<PdfBlock[]> {
  return pagesToBlocks(await linesOf(name));
}

const paragraph = (content: string): PdfBlock => ({ type: "paragraph", content });
const heading = (level: 1 | 2 | 3, content: string): PdfBlock => ({ type: "heading", props: { level }, content });
const bullet = (content: string): PdfBlock => ({ type: "bulletListItem", content });
const numbered = (content: string): PdfBlock => ({ type: "numberedListItem", content });

describe("layout samples", { timeout: 60_000 }, () => {
  test("font sizes give the body size and three heading levels; sentence-like and long lines stay text", async () => {
    expect(await blocksOf("headings.pdf")).toEqual([
      heading(1, "Annual Report"),
      paragraph("The year brought steady work on every part of the product and the team grew by four people."),
      heading(2, "Background"),
      paragraph(
        "Most of the new work came from customers who asked for better import of their old files and for a " +
          "faster search over large folders of pages and notes. Both were done.",
      ),
      heading(3, "Method"),
      // 12.5 points is under 1.15 times the body size; 16 points ending in ":" is a sentence.
      paragraph("Slightly larger text"),
      paragraph("Results in detail:"),
      paragraph(
        "Every result was checked twice by two people who did not see each other's notes before the numbers " +
          "were written down.",
      ),
      // 17.5 points lies within 5 % of 18 and shares its level.
      heading(1, "Outlook"),
      paragraph(
        "A large line that runs on and on across the whole wide page without ever stopping for breath so " +
          "that it is longer than any heading",
      ),
      paragraph("The end."),
    ]);
  });

  test("paragraphs run to the right edge and end at a short line or a wide gap; hyphens are rejoined", async () => {
    expect(await blocksOf("paragraphs.pdf")).toEqual([
      paragraph(
        "Body text in eleven points runs across the whole column and wraps at the right edge of the page, line " +
          "after line, for as long as the paragraph goes on, and every wrapped line ends right at the edge of " +
          "the column where the last line stops early.",
      ),
      paragraph("The next line starts a new paragraph although it follows at the same distance as the lines before."),
      paragraph("A line that reaches the right edge is followed by a wide gap below it here,"),
      paragraph("so the line after the gap begins a paragraph of its own even though the line before it was wrapped."),
      paragraph(
        "Hyphenated words are joined again when a small letter follows, as in the example text of this line, " +
          "while a capital letter keeps the hyphen as in Nord- Süd and in similar names.",
      ),
    ]);
  });

  test("marked, numbered and indented lists; a year is not a number", async () => {
    expect(await blocksOf("lists.pdf")).toEqual([
      paragraph("Lists in a document come with marks, with numbers, or only with an indent that sets them apart."),
      bullet("apples"),
      bullet("pears"),
      bullet("plums"),
      numbered("first step"),
      numbered("second step"),
      paragraph("2024. A year of growth"),
      paragraph("Steps:"),
      // The item's first line reaches the right edge, so the next indented line continues it.
      bullet("Open the lid of the box and pour the water in slowly until it reaches the line"),
      bullet("Close the lid"),
      bullet("marked item"),
      // After a marked item an indented line is an item of its own.
      bullet("an indented line after it"),
      paragraph("After the lists the text goes on as plain body text at the left margin of the page."),
    ]);
  });

  test("two pages: measures over the whole document, no paragraph across the page break", async () => {
    expect(await blocksOf("two-pages.pdf")).toEqual([
      heading(1, "First page"),
      paragraph(
        "This paragraph is set in ten points and it runs on to the very bottom of the first page, where its " +
          "last line still reaches the right edge of the column as",
      ),
      paragraph("if the text went on, but a paragraph never runs across the break between two pages."),
      heading(1, "Second page"),
      paragraph("The second page ends here."),
    ]);
  });

  test("a scan without text gives one empty paragraph", async () => {
    expect(await linesOf("scan.pdf")).toEqual([[]]);
    expect(await blocksOf("scan.pdf")).toEqual([paragraph("")]);
  });
});

describe("measures read from the samples", { timeout: 60_000 }, () => {
  const cases = [
    { file: "headings.pdf", body: 11, left: 72, right: 523 },
    { file: "paragraphs.pdf", body: 11, left: 72, right: 523 },
    { file: "lists.pdf", body: 11, left: 72, right: 523 },
    { file: "two-pages.pdf", body: 10, left: 72, right: 523 },
  ];
  test.each(cases)("$file: body $body, left margin $left, right edge $right", async ({ file, body, left, right }) => {
    const lines = (await linesOf(file)).flat();
    expect(findBodySize(lines)).toBe(body);
    expect(findLeftMargin(lines, body)).toBe(left);
    expect(findRightEdge(lines, body)).toBeCloseTo(right, 0);
  });

  test("heading lines and their levels", async () => {
    const lines = (await linesOf("headings.pdf")).flat();
    const levelOf = headingLevelMapper(lines, 11);
    const headings = lines
      .filter((line) => isHeadingLine(line, 11))
      .map((line) => [line.text, line.size, levelOf(line.size)]);
    expect(headings).toEqual([
      ["Annual Report", 18, 1],
      ["Background", 14, 2],
      ["Method", 13, 3],
      ["Outlook", 17.5, 1],
    ]);
  });

  test("a run's font size comes from its text matrix", async () => {
    const sizes = (await linesOf("headings.pdf")).flat().map((line) => line.size);
    expect(new Set(sizes)).toEqual(new Set([18, 11, 14, 13, 12.5, 16, 17.5]));
  });
});

describe("files pdf.js cannot read", { timeout: 60_000 }, () => {
  test.each([
    { file: "damaged.pdf", name: "InvalidPDFException", message: "Invalid PDF structure." },
    { file: "locked.pdf", name: "PasswordException", message: "No password given" },
  ])("$file rejects with pdf.js's $name", async ({ file, name, message }) => {
    await expect(readPdfLines(reader, sample(file))).rejects.toMatchObject({ name, message });
  });

  test("bytes that are no PDF at all reject too", async () => {
    await expect(readPdfLines(reader, new TextEncoder().encode("just some text"))).rejects.toMatchObject({
      name: "InvalidPDFException",
    });
  });
});

describe("reading", { timeout: 60_000 }, () => {
  test("leaves the caller's bytes as they were", async () => {
    const bytes = sample("paragraphs.pdf");
    const copy = bytes.slice();
    await readPdfLines(reader, bytes);
    await readPdfLines(reader, bytes.buffer as ArrayBuffer);
    expect(bytes).toEqual(copy);
  });

  test("several documents at once on one worker", async () => {
    const names = ["headings.pdf", "lists.pdf", "two-pages.pdf", "paragraphs.pdf"];
    const together = await Promise.all(names.map(blocksOf));
    const oneByOne = [];
    for (const name of names) oneByOne.push(await blocksOf(name));
    expect(together).toEqual(oneByOne);
  });
});
