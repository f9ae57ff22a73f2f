// Markdown conversion of page content. A reader and a writer of our own on a CommonMark and GFM syntax tree
// do the general Markdown work; the steps around them carry the application's own forms: hints as
// {% hint %} regions, diagrams and charts as "mermaid" and "quorvel-chart" fences. Superscript, subscript
// and page links are the reader's and writer's own. No editor and no DOM: it runs in a worker as well.
import { isHintStyle } from "../editor/blocks/hintStyles";
import { childrenOf, textItem, type PageBlock } from "./blockShape";
import { expandHintsForMarkdown, visualsToCodeBlocks } from "./markdownExport";
import {
  codeBlocksToVisuals,
  findFenceRanges,
  HINT_PATTERN,
  normalizeNewlines,
  type TextRange,
} from "./markdownImport";
import { readMarkdown } from "./markdownRead";
import { writeMarkdown } from "./markdownWrite";

export { normalizeNewlines } from "./markdownImport";
export { looksLikeMarkdown } from "./looksLikeMarkdown";

/** A page's blocks as Markdown text. */
export async function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  return writeMarkdown(expandHintsForMarkdown(visualsToCodeBlocks(blocks)));
}

/** Markdown text without hint regions as blocks, with diagrams and charts. */
export function parseMarkdownBasic(text: string): PageBlock[] {
  return codeBlocksToVisuals(readMarkdown(text));
}

/** One hint from a region's style and body: its paragraphs become its lines, other blocks its children. */
export function buildHintBlock(style: string | undefined, body: string): PageBlock {
  const trimmed = body.replace(/^\s+/, "").replace(/[\s\\]+$/, "");
  const content: unknown[] = [];
  const children: PageBlock[] = [];
  let paragraphs = 0;
  for (const block of parseMarkdownBasic(trimmed)) {
    if (block.type === "paragraph" && Array.isArray(block.content)) {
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

function insideAny(ranges: readonly TextRange[], position: number): boolean {
  return ranges.some((range) => position >= range.start && position < range.end);
}

/** Markdown text as blocks; hint regions outside fenced code become hints. */
export async function markdownToBlocks(markdown: string): Promise<PageBlock[]> {
  const text = normalizeNewlines(markdown).replace(/^\uFEFF/, "");
  const fences = findFenceRanges(text);
  const blocks: PageBlock[] = [];
  let regions = 0;
  let last = 0;
  for (const match of text.matchAll(HINT_PATTERN)) {
    if (insideAny(fences, match.index)) continue;
    const before = text.slice(last, match.index);
    if (before.trim() !== "") blocks.push(...parseMarkdownBasic(before));
    blocks.push(buildHintBlock(match[1], match[2]));
    last = match.index + match[0].length;
    regions += 1;
  }
  if (regions === 0) return parseMarkdownBasic(text);
  const after = text.slice(last);
  if (after.trim() !== "") blocks.push(...parseMarkdownBasic(after));
  return blocks;
}
