// Markdown and HTML conversion of page content. The package's lossy converters, run on the converter
// editor, do the general Markdown work; the steps around them carry the application's own forms: hints as
// {% hint %} regions, ^superscript^ and ~subscript~, diagrams and charts as "mermaid" and "quorvel-chart"
// fences, page links as their label.
import { isHintStyle } from "../content/hintStyles";
import { getConverterEditor } from "./converterEditor";
import type { ConverterPartialBlock } from "./converterSchema";
import { childrenOf, textItem, type PageBlock } from "../content/blockShape";
import { expandHintsForMarkdown, flattenInlineForMarkdown, visualsToCodeBlocks } from "./markdownExport";
import {
  applySupSub,
  codeBlocksToVisuals,
  findFenceRanges,
  HINT_PATTERN,
  normalizeNewlines,
  type TextRange,
} from "./markdownImport";

export { normalizeNewlines } from "./markdownImport";
export { looksLikeMarkdown } from "./looksLikeMarkdown";

// What remains after the preparing steps holds only blocks, inline items and styles of the schema.
function asConverterBlocks(blocks: PageBlock[]): ConverterPartialBlock[] {
  return blocks as unknown as ConverterPartialBlock[];
}

function asPageBlocks(blocks: readonly unknown[]): PageBlock[] {
  return blocks as unknown as PageBlock[];
}

/** A page's blocks as Markdown text. */
export async function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  const prepared = flattenInlineForMarkdown(expandHintsForMarkdown(visualsToCodeBlocks(blocks)));
  return getConverterEditor().blocksToMarkdownLossy(asConverterBlocks(prepared));
}

/** The package's Markdown reading with superscript, subscript, diagrams and charts repaired. */
export function parseMarkdownBasic(text: string): PageBlock[] {
  return codeBlocksToVisuals(applySupSub(asPageBlocks(getConverterEditor().tryParseMarkdownToBlocks(text))));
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
  const text = normalizeNewlines(markdown);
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

/** HTML as blocks, never an empty list; no Markdown conventions apply to it. */
export async function htmlToBlocks(html: string): Promise<PageBlock[]> {
  const blocks = asPageBlocks(getConverterEditor().tryParseHTMLToBlocks(html));
  return blocks.length > 0 ? blocks : [{ type: "paragraph" }];
}
