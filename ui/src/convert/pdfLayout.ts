// Rebuilds lines, paragraphs, headings and list items from the positioned text runs of a PDF. A PDF holds no
// structure, only text placed on pages, so everything here is read from the layout: font sizes give the body
// size and the heading levels, x positions the left margin and indentation, right ends the right edge that
// wrapped lines reach, and baseline distances the gaps between paragraphs. All functions are pure.
//
// Coordinates are those of the PDF page: y grows upwards, so the top of a page has the largest y.

/** One text item of a page: its text, the origin of its baseline, its width and its font size. */
export interface TextRun {
  str: string;
  x: number;
  y: number;
  w: number;
  size: number;
}

/** The runs of one text line joined: y of the run that opened it, size weighted by characters, x and right end. */
export interface TextLine {
  text: string;
  y: number;
  size: number;
  x: number;
  right: number;
}

/** The blocks made from a PDF: partial editor blocks whose content is plain text. */
export type PdfBlock =
  | { type: "paragraph" | "bulletListItem" | "numberedListItem"; content: string }
  | { type: "heading"; props: { level: HeadingLevel }; content: string };

export type HeadingLevel = 1 | 2 | 3;

/** A line at least this many times the body size (and not sentence-like) is a heading. */
export const HEADING_RATIO = 1.15;
export const BULLET_PATTERN = /^[•◦▪▫●○■□‣⁃\-–—*]\s+(.*)$/;
export const NUMBERED_PATTERN = /^(\d{1,3})[.)]\s+(.*)$/;

/** The gap between two runs, as a share of the size, above which they are two words. */
const WORD_GAP = 0.25;
// Typesetters that put exactly a quarter of the size between words where the font changes (groff does) write
// positions and widths rounded, so such a gap measures a hair under the quarter as often as over it.
const WORD_GAP_TOLERANCE = 0.01;
/** A run laid over text of a size this much larger is a note, not part of that text. */
const NOTE_RATIO = 0.9;

const DEFAULT_BODY_SIZE = 11;
const DEFAULT_RUN_SIZE = 10;
const HEADING_MAX_LENGTH = 120;
const SENTENCE_END = /[.:;,]$/;
const HYPHENATED_END = /[A-Za-zÄÖÜäöüß]-$/;
const SMALL_LETTER_START = /^[a-zäöüß]/;

/** A pdf.js text item as far as the layout reading needs it. */
export interface PositionedText {
  str: string;
  transform: number[];
  width: number;
  height: number;
}

/**
 * The text run of a pdf.js text item. The font size is the length of the transform's vertical column, which
 * holds for scaled and rotated text alike; the item's height stands in when the matrix has no such column.
 */
export function toTextRun(item: PositionedText): TextRun {
  const [, , c, d, x, y] = item.transform;
  return { str: item.str, x, y, w: item.width, size: Math.hypot(c, d) || item.height || DEFAULT_RUN_SIZE };
}

/** Groups one page's runs into lines, from the top of the page down. */
export function groupTextLines(runs: readonly TextRun[]): TextLine[] {
  const sorted = [...runs].sort((a, b) => b.y - a.y || a.x - b.x);
  const groups: TextRun[][] = [];
  for (const run of sorted) {
    const line = groups.at(-1);
    // A line is measured from the run that opened it, so a slowly drifting baseline cannot chain lines together.
    if (line && Math.abs(run.y - line[0].y) <= Math.max(2, 0.4 * run.size)) line.push(run);
    // A blank run only tells where a word ends; it opens no line of its own.
    else if (!isBlank(run)) groups.push([run]);
  }
  return groups.map(joinLine);
}

function isBlank(run: TextRun): boolean {
  return run.str.trim() === "";
}

function joinLine(runs: TextRun[]): TextLine {
  const y = runs[0].y;
  // At the same x the larger run comes first, so that a note starting where the text under it starts is found.
  runs.sort((a, b) => a.x - b.x || b.size - a.size);
  const words = runs.filter((run) => !isBlank(run));
  const notes = findNotes(words);
  let text = "";
  let previous: TextRun | undefined;
  let spaced = false;
  // The PDF library puts a blank run where it found a space between two runs in the order they were drawn, in a
  // font of its own or narrower than the quarter (a justified line's shrunk space). It ends where the next drawn
  // run starts, which in x order need not follow it (a note in the margin drawn between two words of the line).
  const blankEnds = runs.filter(isBlank).map((run) => run.x + run.w);
  blankEnds.sort((a, b) => a - b);
  let nextEnd = 0;
  for (const run of runs) {
    if (notes.has(run)) continue;
    if (isBlank(run)) {
      // One lying inside the run before is not a space after it.
      if (previous && run.x >= previous.x + previous.w - WORD_GAP * previous.size) spaced = true;
      continue;
    }
    const touch = WORD_GAP_TOLERANCE * run.size;
    while (nextEnd < blankEnds.length && blankEnds[nextEnd] < run.x - touch) nextEnd++;
    if (nextEnd < blankEnds.length && blankEnds[nextEnd] <= run.x + touch) spaced = true;
    // Runs that sit apart by more than a quarter of the size are separate words even without a space of their own.
    // Where the size changes, the space may be the smaller font's (groff's names in small capitals).
    if (previous && text !== "" && !text.endsWith(" ") && !run.str.startsWith(" ")) {
      const size = Math.min(run.size, previous.size);
      if (spaced || run.x - (previous.x + previous.w) > (WORD_GAP - WORD_GAP_TOLERANCE) * size) text += " ";
    }
    text += run.str;
    previous = run;
    spaced = false;
  }
  text = text.replace(/\s+/g, " ").trim();
  // Notes are read after the line's text, or before it when the line ends in a hyphen: they must not stand
  // between a word's parts hyphenated across the line's end.
  if (notes.size > 0) {
    const noted = [...notes].map((note) => note.str).join(" ");
    text = (HYPHENATED_END.test(text) ? `${noted} ${text}` : `${text} ${noted}`).replace(/\s+/g, " ").trim();
  }
  const last = words[words.length - 1];
  const length = words.reduce((sum, run) => sum + run.str.length, 0);
  const weighted = words.reduce((sum, run) => sum + run.size * run.str.length, 0);
  return {
    text,
    y,
    size: weighted / (length || 1),
    x: words[0].x,
    right: last.x + last.w,
  };
}

/**
 * The runs of a smaller size laid wholly over a larger run of the line (a margin note set on the line's baseline,
 * a mark): each starts more than a quarter of its size before that run's end and ends within it. A smaller letter
 * that only reaches into its neighbour (the A kerned under a logo's L) is part of the text. Words in x order; the
 * notes come back in the same order.
 */
function findNotes(words: readonly TextRun[]): Set<TextRun> {
  const notes = new Set<TextRun>();
  let reach = Number.NEGATIVE_INFINITY;
  let reachSize = 0;
  for (const run of words) {
    const end = run.x + run.w;
    if (run.x < reach - WORD_GAP * run.size && end <= reach && run.size < NOTE_RATIO * reachSize) notes.add(run);
    else if (end > reach) {
      reach = end;
      reachSize = run.size;
    }
  }
  return notes;
}

/** The size that carries the most characters, sizes rounded to halves; 11 when there is none. */
export function findBodySize(lines: Iterable<TextLine>): number {
  const totals = new Map<number, number>();
  for (const line of lines) {
    const size = Math.round(line.size * 2) / 2;
    totals.set(size, (totals.get(size) ?? 0) + line.text.length);
  }
  let body = 0;
  let best = -1;
  for (const [size, total] of totals) {
    if (total > best) {
      best = total;
      body = size;
    }
  }
  return body || DEFAULT_BODY_SIZE;
}

function isBodySized(line: TextLine, body: number): boolean {
  return Math.abs(line.size - body) <= 0.2 * body;
}

/** The most frequent whole-number x of the body-sized lines; 0 when there is none. */
export function findLeftMargin(lines: Iterable<TextLine>, body: number): number {
  const counts = new Map<number, number>();
  for (const line of lines) {
    if (!isBodySized(line, body)) continue;
    const x = Math.round(line.x);
    counts.set(x, (counts.get(x) ?? 0) + 1);
  }
  let margin = 0;
  let best = 0;
  for (const [x, count] of counts) {
    if (count > best) {
      best = count;
      margin = x;
    }
  }
  return margin;
}

/** The 90th percentile of the body-sized lines' right ends: where wrapped lines end; infinity when there is none. */
export function findRightEdge(lines: Iterable<TextLine>, body: number): number {
  const rights: number[] = [];
  for (const line of lines) if (isBodySized(line, body)) rights.push(line.right);
  if (rights.length === 0) return Number.POSITIVE_INFINITY;
  rights.sort((a, b) => a - b);
  return rights[Math.min(rights.length - 1, Math.floor(0.9 * rights.length))];
}

export function isHeadingLine(line: TextLine, body: number): boolean {
  return line.size / body >= HEADING_RATIO && line.text.length < HEADING_MAX_LENGTH && !SENTENCE_END.test(line.text);
}

function within5Percent(collected: number, size: number): boolean {
  return Math.abs(collected - size) <= 0.05 * collected;
}

/**
 * The heading level of each size: the distinct sizes of the heading lines (sizes within 5 % count as one),
 * largest first, give levels 1, 2 and 3; every smaller heading size is level 3 too.
 */
export function headingLevelMapper(lines: Iterable<TextLine>, body: number): (size: number) => HeadingLevel {
  const sizes: number[] = [];
  for (const line of lines) {
    if (!isHeadingLine(line, body)) continue;
    if (!sizes.some((collected) => within5Percent(collected, line.size))) sizes.push(line.size);
  }
  sizes.sort((a, b) => b - a);
  return (size) => {
    const index = sizes.findIndex((collected) => within5Percent(collected, size));
    return index <= 0 ? 1 : index === 1 ? 2 : 3;
  };
}

/** Joins the lines of a paragraph, rejoining a word hyphenated at a line end. */
export function joinParagraphLines(texts: readonly string[]): string {
  let result = texts[0] ?? "";
  for (const next of texts.slice(1)) {
    // "exam-" + "ple" is one word; "Nord-" + "Süd" keeps its hyphen, since a capital begins a new word.
    if (HYPHENATED_END.test(result) && SMALL_LETTER_START.test(next)) result = result.slice(0, -1) + next;
    else result += " " + next;
  }
  return result;
}

interface ListItem {
  block: PdfBlock;
  wraps: boolean;
}

/** The blocks of one page's lines, with the measures of the whole document. */
export function linesToBlocks(
  lines: readonly TextLine[],
  body: number,
  left: number,
  right: number,
  levelOf: (size: number) => HeadingLevel,
): PdfBlock[] {
  const blocks: PdfBlock[] = [];
  let paragraph: string[] = [];
  let previous: TextLine | undefined;
  // After a heading, a list item or a paragraph ending in ":", indented lines are items of an unmarked list.
  let listContext = false;
  let continuation: ListItem | undefined;

  const closeParagraph = () => {
    if (paragraph.length === 0) return;
    const content = joinParagraphLines(paragraph);
    blocks.push({ type: "paragraph", content });
    listContext = content.endsWith(":");
    paragraph = [];
  };
  const startList = (block: PdfBlock) => {
    closeParagraph();
    listContext = true;
    continuation = undefined;
    blocks.push(block);
  };

  for (const line of lines) {
    if (line.text === "") continue;
    const indented = line.x > left + 0.8 * body;
    const short = line.right < right - 4 * body;
    const bullet = BULLET_PATTERN.exec(line.text);
    const numbered = bullet ? null : NUMBERED_PATTERN.exec(line.text);
    if (isHeadingLine(line, body)) {
      startList({ type: "heading", props: { level: levelOf(line.size) }, content: line.text });
    } else if (bullet) {
      startList({ type: "bulletListItem", content: bullet[1] });
    } else if (numbered) {
      // The number is dropped: the editor numbers the list itself.
      startList({ type: "numberedListItem", content: numbered[2] });
    } else if (listContext && indented && paragraph.length === 0) {
      if (continuation?.wraps) {
        continuation.block.content = joinParagraphLines([continuation.block.content, line.text]);
        continuation.wraps = !short;
      } else {
        continuation = { block: { type: "bulletListItem", content: line.text }, wraps: !short };
        blocks.push(continuation.block);
      }
    } else {
      continuation = undefined;
      if (previous && paragraph.length > 0 && previous.y - line.y > 1.7 * Math.max(previous.size, line.size)) {
        closeParagraph();
      }
      paragraph.push(line.text);
      listContext = false;
      // A line that stops well before the right edge ends its paragraph.
      if (short) closeParagraph();
    }
    previous = line;
  }
  closeParagraph();
  return blocks;
}

/**
 * The blocks of a whole document from its pages' lines. The measures are taken over every page before any block
 * is made; paragraphs never run across a page boundary. The lines are read where they are, never copied.
 */
export function pagesToBlocks(pages: readonly (readonly TextLine[])[]): PdfBlock[] {
  if (!pages.some((page) => page.length > 0)) return [emptyParagraph()];
  const body = findBodySize(eachLine(pages));
  const left = findLeftMargin(eachLine(pages), body);
  const right = findRightEdge(eachLine(pages), body);
  const levelOf = headingLevelMapper(eachLine(pages), body);
  const blocks = pages.flatMap((page) => linesToBlocks(page, body, left, right, levelOf));
  return blocks.length > 0 ? blocks : [emptyParagraph()];
}

function* eachLine(pages: readonly (readonly TextLine[])[]): Generator<TextLine> {
  for (const page of pages) yield* page;
}

function emptyParagraph(): PdfBlock {
  return { type: "paragraph", content: "" };
}
