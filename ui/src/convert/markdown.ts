// The Markdown conversions other modules call. Large texts and pages are converted in a worker, so the
// window keeps answering while a long document is read or written; where no worker can run (tests, a
// worker that failed to load) the conversion runs here.
import type { PageBlock } from "../content/blockShape";
import { readMarkdownPage, writeMarkdownPage } from "./markdownConvert";
import type { Conversion, ConversionAnswer, ConversionRequest } from "./markdownWorker";

export { looksLikeMarkdown } from "./looksLikeMarkdown";
export { normalizeNewlines } from "./markdownImport";

// Below these sizes a conversion takes a few milliseconds, less than handing it to the worker.
const WORKER_TEXT_LENGTH = 50_000;
const WORKER_BLOCK_COUNT = 500;

interface Waiting {
  parts: PageBlock[][] | null;
  run: () => unknown;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

let worker: Worker | null = null;
let workerFailed = typeof Worker === "undefined";
let nextId = 0;
const waiting = new Map<number, Waiting>();

function startWorker(): Worker {
  const started = new Worker(new URL("./markdownWorker.ts", import.meta.url), { type: "module" });
  started.addEventListener("message", (event: MessageEvent<ConversionAnswer>) => {
    const answer = event.data;
    const request = waiting.get(answer.id);
    if (request === undefined) return;
    if ("part" in answer) {
      request.parts?.push(answer.part);
      return;
    }
    waiting.delete(answer.id);
    if ("error" in answer) request.reject(new Error(answer.error));
    else request.resolve(request.parts === null ? answer.result : request.parts.flat());
  });
  // A worker that cannot load answers nothing: what it was given is converted here instead.
  started.addEventListener("error", () => {
    workerFailed = true;
    worker = null;
    started.terminate();
    const requests = [...waiting.values()];
    waiting.clear();
    for (const request of requests) {
      try {
        request.resolve(request.run());
      } catch (error) {
        request.reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
  });
  return started;
}

function convert<T>(request: Conversion, large: boolean, run: () => T): Promise<T> {
  if (!large || workerFailed) return new Promise((resolve) => resolve(run()));
  worker ??= startWorker();
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    const parts = request.kind === "read" ? [] : null;
    waiting.set(id, { parts, run, resolve: resolve as (value: unknown) => void, reject });
    worker?.postMessage({ ...request, id } as ConversionRequest);
  });
}

/** A page's blocks as Markdown text. */
export function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  return convert({ kind: "write", blocks }, blocks.length >= WORKER_BLOCK_COUNT, () => writeMarkdownPage(blocks));
}

/** Markdown text as blocks; hint regions outside fenced code become hints. */
export function markdownToBlocks(markdown: string): Promise<PageBlock[]> {
  return convert({ kind: "read", markdown }, markdown.length >= WORKER_TEXT_LENGTH, () => readMarkdownPage(markdown));
}
