// The worker that runs the Markdown conversions of large texts and pages away from the window's thread.
import type { PageBlock } from "./blockShape";
import { readMarkdownPage, writeMarkdownPage } from "./markdownConvert";

export type Conversion = { kind: "read"; markdown: string } | { kind: "write"; blocks: readonly PageBlock[] };
export type ConversionRequest = Conversion & { id: number };

export type ConversionAnswer = { id: number; result: unknown } | { id: number; error: string };

// Typed by hand: the UI is compiled against the window's library, not the worker's.
const scope = globalThis as unknown as {
  addEventListener(type: "message", listener: (event: MessageEvent<ConversionRequest>) => void): void;
  postMessage(message: ConversionAnswer): void;
};

scope.addEventListener("message", (event) => {
  const request = event.data;
  try {
    const result = request.kind === "read" ? readMarkdownPage(request.markdown) : writeMarkdownPage(request.blocks);
    scope.postMessage({ id: request.id, result });
  } catch (error) {
    scope.postMessage({ id: request.id, error: error instanceof Error ? error.message : String(error) });
  }
});
