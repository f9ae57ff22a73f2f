// The Markdown conversions other modules call. Large texts and pages are converted in the worker, so the
// window keeps answering while a long document is read or written.
import type { PageBlock } from "../content/blockShape";
import { here, inWorker } from "./conversionWorker";
import { readMarkdownPage, writeMarkdownPage } from "./markdownConvert";

export { looksLikeMarkdown } from "./looksLikeMarkdown";
export { normalizeNewlines } from "./markdownImport";

// Below these sizes a conversion takes a few milliseconds, less than handing it to the worker.
const WORKER_TEXT_LENGTH = 50_000;
const WORKER_BLOCK_COUNT = 500;

/** A page's blocks as Markdown text. */
export function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  const write = () => writeMarkdownPage(blocks);
  return blocks.length >= WORKER_BLOCK_COUNT ? inWorker({ kind: "write", blocks }, write) : here(write);
}

/** Markdown text as blocks; hint regions outside fenced code become hints. */
export function markdownToBlocks(markdown: string): Promise<PageBlock[]> {
  const read = () => readMarkdownPage(markdown);
  return markdown.length >= WORKER_TEXT_LENGTH ? inWorker({ kind: "read", markdown }, read) : here(read);
}
