// The Markdown conversions other modules call. Every text is read in the worker, and large pages are written
// there, so the window keeps answering while a document is read or written: a short text can take the reader
// long (a few kilobytes of nested list markers took seconds).
import type { PageBlock } from "../content/blockShape";
import { here, inWorker } from "./conversionWorker";
import { readMarkdownPage, writeMarkdownPage } from "./pageMarkdown";

export { looksLikeMarkdown } from "./looksLikeMarkdown";
export { normalizeNewlines } from "./ownFormsFromMarkdown";

// Below this size a page is written in a few milliseconds, less than handing it to the worker.
const WORKER_BLOCK_COUNT = 500;

/** A page's blocks as Markdown text. */
export function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  const write = () => writeMarkdownPage(blocks);
  return blocks.length >= WORKER_BLOCK_COUNT ? inWorker({ kind: "write", blocks }, write) : here(write);
}

/** Markdown text as blocks, with hints, diagrams and charts. */
export function markdownToBlocks(markdown: string): Promise<PageBlock[]> {
  const read = () => readMarkdownPage(markdown);
  return inWorker({ kind: "read", markdown }, read);
}
