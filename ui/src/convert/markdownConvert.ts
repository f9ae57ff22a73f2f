// Markdown conversion of page content. A reader and a writer of our own on a CommonMark and GFM syntax tree
// do the general Markdown work; the steps around them carry the application's own forms: hints as
// {% hint %} regions, diagrams and charts as "mermaid" and "quorvel-chart" fences. Superscript, subscript
// and page links are the reader's and writer's own. No editor and no DOM: it runs in a worker as well.
import { isHintStyle } from "../content/hintStyles";
import { childrenOf, type PageBlock, textItem } from "../content/blockShape";
import { expandHintsForMarkdown, visualsToCodeBlocks } from "./markdownExport";
import { codeBlocksToVisuals, findFenceRanges, HINT_PATTERN, normalizeNewlines } from "./markdownImport";
import { type KeepBlocks, keepAll, readMarkdown } from "./markdownRead";
import { writeMarkdown } from "./markdownWrite";

/** A page's blocks as Markdown text. */
export function writeMarkdownPage(blocks: readonly PageBlock[]): string {
  return writeMarkdown(expandHintsForMarkdown(visualsToCodeBlocks(blocks)));
}

/** Markdown text without hint regions as blocks, with diagrams and charts. */
export function parseMarkdownBasic<T = PageBlock>(text: string, keep: KeepBlocks<T> = keepAll): T[] {
  return readMarkdown(text, (blocks) => keep(codeBlocksToVisuals(blocks)));
}

/** One hint from a region's style and body: its paragraphs become its lines, other blocks its children. */
export function buildHintBlock(style: string | undefined, body: string): PageBlock {
  const trimmed = body.replace(/^\s+/, "").replace(/[\s\\]+$/, "");
  const content: unknown[] = [];
  const children: PageBlock[] = [];
  let paragraphs = 0;
  for (const block of parseMarkdownBasic(trimmed)) {
    // An empty paragraph is a block of the hint's, not an empty line of its text.
    if (block.type === "paragraph" && Array.isArray(block.content) && block.content.length > 0) {
      if (paragraphs > 0) content.push(textItem("\n"));
      content.push(...block.content);
      children.push(...childrenOf(block));
      paragraphs += 1;
    } else {
      children.push(block);
    }
  }
  return { type: "hint", props: { style: isHintStyle(style) ? style : "info" }, content, children };
}

/**
 * Markdown text as blocks; hint regions outside fenced code become hints. A byte order mark is no text. The
 * blocks go to `keep` a run at a time as they are read.
 */
export function readMarkdownPage<T = PageBlock>(markdown: string, keep: KeepBlocks<T> = keepAll): T[] {
  const text = normalizeNewlines(markdown).replace(/^\uFEFF/, "");
  const fences = findFenceRanges(text);
  const blocks: T[] = [];
  let regions = 0;
  let last = 0;
  // Matches and fenced ranges both come in text order, so one pass over the ranges serves all matches.
  let fence = 0;
  const insideFence = (position: number) => {
    while (fence < fences.length && fences[fence].end <= position) fence += 1;
    return fence < fences.length && fences[fence].start <= position;
  };
  for (const match of text.matchAll(HINT_PATTERN)) {
    if (insideFence(match.index)) continue;
    const before = text.slice(last, match.index);
    if (before.trim() !== "") blocks.push(...parseMarkdownBasic(before, keep));
    blocks.push(...keep([buildHintBlock(match[1], match[2])]));
    last = match.index + match[0].length;
    regions += 1;
  }
  if (regions === 0) return parseMarkdownBasic(text, keep);
  const after = text.slice(last);
  if (after.trim() !== "") blocks.push(...parseMarkdownBasic(after, keep));
  return blocks;
}
