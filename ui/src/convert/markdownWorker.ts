// The worker that runs the Markdown conversions of large texts and pages away from the window's thread.
import type { PageBlock } from "../content/blockShape";
import { readMarkdownPage, writeMarkdownPage } from "./markdownConvert";

export type Conversion = { kind: "read"; markdown: string } | { kind: "write"; blocks: readonly PageBlock[] };
export type ConversionRequest = Conversion & { id: number };

/**
 * Read blocks come in parts, then a last answer without a result; a written text comes whole. Each message
 * is unpacked on the window's thread in one go, so parts keep every pause there short.
 */
export type ConversionAnswer =
  { id: number; part: PageBlock[] } | { id: number; result: unknown } | { id: number; error: string };

const PART_BLOCKS = 250;

// Typed by hand: the UI is compiled against the window's library, not the worker's.
const scope = globalThis as unknown as {
  addEventListener(type: "message", listener: (event: MessageEvent<ConversionRequest>) => void): void;
  postMessage(message: ConversionAnswer): void;
};

scope.addEventListener("message", (event) => {
  const request = event.data;
  try {
    if (request.kind === "write") {
      scope.postMessage({ id: request.id, result: writeMarkdownPage(request.blocks) });
      return;
    }
    const blocks = readMarkdownPage(request.markdown);
    for (let start = 0; start < blocks.length; start += PART_BLOCKS)
      scope.postMessage({ id: request.id, part: blocks.slice(start, start + PART_BLOCKS) });
    scope.postMessage({ id: request.id, result: null });
  } catch (error) {
    scope.postMessage({ id: request.id, error: error instanceof Error ? error.message : String(error) });
  }
});
