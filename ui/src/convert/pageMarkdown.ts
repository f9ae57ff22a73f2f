// Markdown conversion of page content. A reader and a writer of our own on a CommonMark and GFM syntax tree
// do the general Markdown work; the steps around them carry the application's own forms: hints as
// {% hint %} regions, diagrams and charts as "mermaid" and "quorvel-chart" fences. Superscript, subscript
// and page links are the reader's and writer's own. No editor and no DOM: it runs in a worker as well.
import type { PageBlock } from "../content/blockShape";
import { expandHintsForMarkdown, visualsToCodeBlocks } from "./ownFormsToMarkdown";
import { codeBlocksToVisuals, normalizeNewlines } from "./ownFormsFromMarkdown";
import { type KeepBlocks, keepAll, readMarkdown } from "./syntaxTreeReader";
import { writeMarkdown } from "./syntaxTreeWriter";

/** A page's blocks as Markdown text. */
export function writeMarkdownPage(blocks: readonly PageBlock[]): string {
  return writeMarkdown(expandHintsForMarkdown(visualsToCodeBlocks(blocks)));
}

/** Markdown text as blocks, with hints, diagrams and charts. */
export function parseMarkdownBasic<T = PageBlock>(text: string, keep: KeepBlocks<T> = keepAll): T[] {
  return readMarkdown(text, (blocks) => keep(codeBlocksToVisuals(blocks)));
}

/**
 * Markdown text as blocks; hint regions become hints. A byte order mark is no text. The blocks go to `keep` a
 * run at a time as they are read.
 */
export function readMarkdownPage<T = PageBlock>(markdown: string, keep: KeepBlocks<T> = keepAll): T[] {
  return parseMarkdownBasic(normalizeNewlines(markdown).replace(/^\uFEFF/, ""), keep);
}
