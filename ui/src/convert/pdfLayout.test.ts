// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";
import {
  findBodySize,
  findLeftMargin,
  findRightEdge,
  groupTextLines,
  headingLevelMapper,
  isHeadingLine,
  joinParagraphLines,
  linesToBlocks,
  pagesToBlocks,
  type PositionedText,
  toTextRun,
  type TextLine,
  type TextRun,
} from "./pdfLayout";

const run = (str: string, x: number, y: number, w: number, size = 10): TextRun => ({ str, x, y, w, size });
const line = (text: string, fields: Partial<TextLine> = {}): TextLine => ({
  text,
  y: 700,
  size: 11,
  x: 72,
  right: 523,
  ...fields,
});

describe("toTextRun", () => {
  test.each([
    { what: "upright text", transform: [12, 0, 0, 12, 50, 700], height: 12, size: 12 },
    { what: "rotated text", transform: [0, 12, -12, 0, 50, 700], height: 0, size: 12 },
    { what: "a matrix without a vertical column", transform: [1, 0, 0, 0, 50, 700], height: 9, size: 9 },
    { what: "neither column nor height", transform: [1, 0, 0, 0, 50, 700], height: 0, size: 10 },
  ])("$what: size $size", ({ transform, height, size }) => {
    expect(toTextRun({ str: "a", transform, width: 5, height })).toEqual({ str: "a", x: 50, y: 700, w: 5, size });
  });
});

describe("groupTextLines", () => {
  test.each([
    {
      what: "touching runs join without a space",
      runs: [run("Hel", 0, 100, 15), run("lo", 15, 100, 10)],
      texts: ["Hello"],
    },
    {
      what: "a gap under a quarter of the size, less the tolerance, adds nothing",
      runs: [run("a", 0, 100, 5), run("b", 7.35, 100, 5)],
      texts: ["ab"],
    },
    {
      what: "a gap of exactly a quarter, as groff sets it at a font change, is a space",
      runs: [run("a", 0, 100, 5), run("b", 7.5, 100, 5)],
      texts: ["a b"],
    },
    {
      what: "a gap a hair under the quarter, as rounded positions give it, is a space",
      runs: [run("a", 0, 100, 5), run("b", 7.47, 100, 5)],
      texts: ["a b"],
    },
    { what: "a wider gap is a space", runs: [run("a", 0, 100, 5), run("b", 7.6, 100, 5)], texts: ["a b"] },
    {
      what: "at a change of size, a space of the smaller font is a space, either way round",
      runs: [run("SHELL", 0, 100, 30, 9), run("below", 32.3, 100, 25, 10), run("NAME", 59.6, 100, 20, 9)],
      texts: ["SHELL below NAME"],
    },
    {
      what: "at a change of size, a gap under a quarter of the smaller size adds nothing",
      runs: [run("x", 0, 100, 5, 10), run("2", 6.2, 102, 3, 6)],
      texts: ["x2"],
    },
    { what: "a run's own space is kept once", runs: [run("a", 0, 100, 5), run(" b", 20, 100, 5)], texts: ["a b"] },
    {
      what: "runs are read in x order",
      runs: [run("world", 40, 100, 25), run("hello", 0, 100, 25)],
      texts: ["hello world"],
    },
    { what: "blank runs are dropped", runs: [run("  ", 0, 120, 5), run("a", 0, 100, 5)], texts: ["a"] },
    { what: "white space collapses", runs: [run(" a \t  b ", 0, 100, 30)], texts: ["a b"] },
    {
      what: "a blank run between two runs is a space, narrower than the quarter too",
      runs: [run("with", 0, 100, 20), run(" ", 20, 100, 2), run("float", 22, 100, 20)],
      texts: ["with float"],
    },
    {
      what: "a blank run inside the run before is no space after it",
      runs: [run("foot", 0, 100, 20), run(" ", 10, 100, 2), run("note", 20, 100, 20)],
      texts: ["footnote"],
    },
    {
      what: "a run that starts where a blank run ends follows a space, wherever it stands in x order",
      runs: [run("The font", 0, 100, 40), run(" ", 40, 100, 30), run("v", 70, 100, 4, 6), run("used", 45, 100, 23.8)],
      texts: ["The font used v"],
    },
    {
      what: "a smaller run laid wholly over a larger one is a note, read after the line",
      runs: [run("v3", 30, 100, 10, 6), run("the definition", 10, 100, 70), run("(see)", 84, 100, 20)],
      texts: ["the definition (see) v3"],
    },
    {
      what: "a note that starts where the text under it starts is a note too",
      runs: [run("v3", 10, 100, 10, 6), run("the definition", 10, 100, 70)],
      texts: ["the definition v3"],
    },
    {
      what: "a smaller letter reaching past the end of the larger run stays in the word",
      runs: [run("L", 0, 101, 6), run("A", 2.5, 103, 5, 7), run("TEX", 6, 101, 18)],
      texts: ["LATEX"],
    },
    {
      what: "a run of the same size laid over another is part of the text, as an accent is",
      runs: [run("cafe", 0, 100, 20), run("´", 16, 100, 4)],
      texts: ["cafe´"],
    },
    {
      what: "top of the page first",
      runs: [run("below", 0, 80, 20), run("above", 0, 100, 20)],
      texts: ["above", "below"],
    },
    {
      what: "within 0.4 of the size is the same line",
      runs: [run("a", 0, 100, 5), run("b", 20, 96, 5)],
      texts: ["a b"],
    },
    {
      what: "further apart is a new line",
      runs: [run("a", 0, 100, 5), run("b", 20, 95.9, 5)],
      texts: ["a", "b"],
    },
    {
      what: "small text still joins within 2 points",
      runs: [run("a", 0, 100, 2, 3), run("b", 20, 98, 2, 3)],
      texts: ["a b"],
    },
    {
      what: "a line is measured from its first run, not its last",
      runs: [run("a", 0, 100, 5), run("b", 10, 97, 5), run("c", 20, 94, 5)],
      texts: ["a b", "c"],
    },
  ])("$what", ({ runs, texts }) => {
    expect(groupTextLines(runs).map((found) => found.text)).toEqual(texts);
  });

  test("a line's y, size weighted by characters, x and right end", () => {
    const [found] = groupTextLines([run("b", 60, 99, 10, 20), run("aaa", 20, 100, 30, 10)]);
    expect(found).toEqual({ text: "aaa b", y: 100, size: (3 * 10 + 1 * 20) / 4, x: 20, right: 70 });
  });

  test("blank runs count neither for the line's x nor its right end", () => {
    const [found] = groupTextLines([run(" ", 0, 100, 10), run("a", 10, 100, 5), run(" ", 15, 100, 10)]);
    expect(found).toEqual({ text: "a", y: 100, size: 10, x: 10, right: 15 });
  });

  test("the input is not changed", () => {
    const runs = [run("b", 40, 100, 5), run("a", 0, 100, 5)];
    const before = structuredClone(runs);
    groupTextLines(runs);
    expect(runs).toEqual(before);
  });
});

// Text items pdf.js reads from lines of a manual set by LaTeX (Latin Modern) through dvipdfmx: version notes
// laid over the line's text or drawn between its words, and spaces narrower than the quarter at a font change.
describe("lines of a LaTeX manual", () => {
  const manual: { page: number; items: PositionedText[] }[] = JSON.parse(
    readFileSync(new URL("../../test/samples/latexManualLines.json", import.meta.url), "utf8"),
  );
  test.each([
    {
      what: "a note over the line's first words",
      page: 51,
      text: "Font to be used in the item symbol definition ?? (see ??, ??) v3.33",
    },
    {
      what: "a note over the line's last word",
      page: 131,
      text: "Adds a prefix before the number of each floating-environment list entry. The prefix v3.06",
    },
    {
      what: "a note beside a line ending in a hyphen is read before it, to leave the hyphen last",
      page: 25,
      text: "v3.00 The DIV=factor option specifies the number of strips into which the page is divided horizon-",
    },
    {
      what: "a note in the margin drawn before the line's last word",
      page: 107,
      text: "keywords. The item itself is specified as an optional parameter in \\item. The font used v",
    },
    {
      what: "shrunk spaces before and after a change of font",
      page: 115,
      text: "environments defined with float. You can find additional support which KOMA-Script provides",
    },
    {
      what: "the LaTeX logo's smaller A kerned under its L",
      page: 13,
      text: "convenience; like most of the LATEX world, its commands, environments, options, etc., are in",
    },
  ])("page $page: $what", ({ page, text }) => {
    const items = manual.find((line) => line.page === page)?.items ?? [];
    expect(groupTextLines(items.map(toTextRun)).map((found) => found.text)).toEqual([text]);
  });
});

describe("measures", () => {
  test.each([
    { what: "most characters win", lines: [line("aaaa", { size: 10 }), line("bb", { size: 12 })], body: 10 },
    { what: "sizes round to halves", lines: [line("aa", { size: 10.74 }), line("a", { size: 10.5 })], body: 10.5 },
    { what: "halves round up", lines: [line("aa", { size: 10.75 }), line("a", { size: 11 })], body: 11 },
    { what: "the first met wins a tie", lines: [line("aa", { size: 9 }), line("bb", { size: 12 })], body: 9 },
    { what: "no lines", lines: [], body: 11 },
    { what: "size 0", lines: [line("aa", { size: 0 })], body: 11 },
  ])("findBodySize: $what", ({ lines, body }) => {
    expect(findBodySize(lines)).toBe(body);
  });

  test.each([
    { what: "the most frequent x", xs: [72.4, 90, 71.6, 90.2, 72], sizes: [], margin: 72 },
    { what: "the first met wins a tie", xs: [90, 72], sizes: [], margin: 90 },
    { what: "only body-sized lines count", xs: [50, 50, 72], sizes: [20, 8.7, 13.2], margin: 72 },
    { what: "no body-sized line", xs: [50], sizes: [30], margin: 0 },
  ])("findLeftMargin: $what", ({ xs, sizes, margin }) => {
    const lines = xs.map((x, index) => line("t", { x, size: sizes[index] ?? 11 }));
    expect(findLeftMargin(lines, 11)).toBe(margin);
  });

  test.each([
    { what: "the 90th percentile of ten", rights: [10, 1, 9, 2, 8, 3, 7, 4, 6, 5], edge: 10 },
    { what: "of twenty, one longer line is left out", rights: [...Array(19).fill(500), 900], edge: 500 },
    { what: "of three, the last", rights: [300, 100, 200], edge: 300 },
    { what: "none", rights: [], edge: Number.POSITIVE_INFINITY },
  ])("findRightEdge: $what", ({ rights, edge }) => {
    expect(
      findRightEdge([...rights.map((right) => line("t", { right })), line("big", { size: 30, right: 5000 })], 11),
    ).toBe(edge);
  });
});

describe("headings", () => {
  test.each([
    { what: "at 1.15 times the body size", text: "Title", size: 12.65, heading: true },
    { what: "under 1.15 times", text: "Title", size: 12.6, heading: false },
    { what: "ending in a colon", text: "Terms:", size: 18, heading: false },
    { what: "ending in a full stop", text: "Terms.", size: 18, heading: false },
    { what: "ending in a semicolon", text: "Terms;", size: 18, heading: false },
    { what: "ending in a comma", text: "Terms,", size: 18, heading: false },
    { what: "ending in a question mark", text: "Terms?", size: 18, heading: true },
    { what: "119 characters", text: "x".repeat(119), size: 18, heading: true },
    { what: "120 characters", text: "x".repeat(120), size: 18, heading: false },
  ])("isHeadingLine: $what", ({ text, size, heading }) => {
    expect(isHeadingLine(line(text, { size }), 11)).toBe(heading);
  });

  test("levels by distinct size, largest first; sizes within 5 % share a level", () => {
    const sizes = [14, 18, 13, 12.7, 17.2, 16, 11, 24];
    const levelOf = headingLevelMapper(
      sizes.map((size) => line("Heading", { size })).concat(line("Large but a sentence.", { size: 30 })),
      11,
    );
    // Collected: 14, 18, 13 (12.7 within 5 % of 13), 16 (17.2 within 5 % of 18), 24; largest first 24, 18, 16, 14, 13.
    expect([24, 18, 17.2, 16, 14, 13, 12.7, 30, 50].map(levelOf)).toEqual([1, 2, 2, 3, 3, 3, 3, 1, 1]);
  });
});

describe("joinParagraphLines", () => {
  test.each([
    { texts: ["exam-", "ple text"], joined: "example text" },
    { texts: ["Nord-", "Süd"], joined: "Nord- Süd" },
    { texts: ["Stra-", "ße"], joined: "Straße" },
    { texts: ["Grö-", "ße"], joined: "Größe" },
    { texts: ["page 2-", "three"], joined: "page 2- three" },
    { texts: ["well -", "known"], joined: "well - known" },
    { texts: ["one", "two", "three"], joined: "one two three" },
    { texts: ["alone"], joined: "alone" },
    { texts: [], joined: "" },
  ])("$texts → $joined", ({ texts, joined }) => {
    expect(joinParagraphLines(texts)).toBe(joined);
  });
});

describe("linesToBlocks", () => {
  const body = 11;
  const left = 72;
  const right = 523;
  const levelOf = () => 1 as const;
  // Baselines 14 points apart, as body text is set; a short line ends 100 points before the edge.
  const page = (specs: [string, Partial<TextLine>?][]) =>
    specs.map(([text, fields], index) => line(text, { y: 700 - 14 * index, ...fields }));
  const indented = { x: 92 };
  const short = { right: 400 };

  test.each([
    {
      what: "an item whose lines reach the edge goes on until a short line",
      lines: page([
        ["Heading", { size: 18 }],
        ["one", indented],
        ["two", indented],
        ["three", { ...indented, ...short }],
        ["four", indented],
      ]),
      blocks: [
        { type: "heading", props: { level: 1 }, content: "Heading" },
        { type: "bulletListItem", content: "one two three" },
        { type: "bulletListItem", content: "four" },
      ],
    },
    {
      what: "an indented line without a list before it is body text",
      lines: page([
        ["Text", short],
        ["indented", indented],
      ]),
      blocks: [
        { type: "paragraph", content: "Text" },
        { type: "paragraph", content: "indented" },
      ],
    },
    {
      what: "an indented line inside an open paragraph joins it",
      lines: page([["Body ends with:"], ["indented", { ...indented, ...short }]]),
      blocks: [{ type: "paragraph", content: "Body ends with: indented" }],
    },
    {
      what: "body text ends the list",
      lines: page([
        ["Steps:", short],
        ["item", indented],
        ["body", short],
        ["indented", indented],
      ]),
      blocks: [
        { type: "paragraph", content: "Steps:" },
        { type: "bulletListItem", content: "item" },
        { type: "paragraph", content: "body" },
        { type: "paragraph", content: "indented" },
      ],
    },
    {
      what: "a gap over 1.7 times the larger of the two sizes ends a paragraph",
      lines: [
        line("first", { y: 700 }),
        line("second", { y: 680 }),
        line("large one.", { y: 650, size: 18 }),
        line("last", { y: 620 }),
      ],
      blocks: [
        { type: "paragraph", content: "first" },
        { type: "paragraph", content: "second large one. last" },
      ],
    },
    {
      what: "a number of four digits is text; a bullet needs white space after it",
      lines: page([
        ["2024. A year", short],
        ["•tight", short],
        ["999) last", short],
      ]),
      blocks: [
        { type: "paragraph", content: "2024. A year" },
        { type: "paragraph", content: "•tight" },
        { type: "numberedListItem", content: "last" },
      ],
    },
  ])("$what", ({ lines, blocks }) => {
    expect(linesToBlocks(lines, body, left, right, levelOf)).toEqual(blocks);
  });
});

describe("pagesToBlocks", () => {
  test("pages without lines give one empty paragraph", () => {
    expect(pagesToBlocks([])).toEqual([{ type: "paragraph", content: "" }]);
    expect(pagesToBlocks([[], []])).toEqual([{ type: "paragraph", content: "" }]);
  });
});
