// The Markdown conversions other modules call. Large texts and pages are converted in a worker, so the
// window keeps answering while a long document is read or written; where no worker can run (tests, a
// worker that failed to load) the conversion runs here.
import type { PageBlock } from "../content/blockShape";
import type { PageNode } from "../lib/records";
import { importedPages, type MarkdownImport, savePageText } from "./importedPages";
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

function post<T>(request: Conversion, run: () => T): { id: number; answer: Promise<Awaited<T>> } {
  worker ??= startWorker();
  const id = nextId++;
  const answer = new Promise<Awaited<T>>((resolve, reject) => {
    const parts = request.kind === "read" ? [] : null;
    waiting.set(id, { parts, run, resolve: resolve as (value: unknown) => void, reject });
    worker?.postMessage({ ...request, id } as ConversionRequest);
  });
  return { id, answer };
}

function convert<T>(request: Conversion, large: boolean, run: () => T): Promise<T> {
  if (!large || workerFailed) return new Promise((resolve) => resolve(run()));
  return post(request, run).answer as Promise<T>;
}

/** A page's blocks as Markdown text. */
export function blocksToMarkdown(blocks: readonly PageBlock[]): Promise<string> {
  return convert({ kind: "write", blocks }, blocks.length >= WORKER_BLOCK_COUNT, () => writeMarkdownPage(blocks));
}

/** Markdown text as blocks; hint regions outside fenced code become hints. */
export function markdownToBlocks(markdown: string): Promise<PageBlock[]> {
  return convert({ kind: "read", markdown }, markdown.length >= WORKER_TEXT_LENGTH, () => readMarkdownPage(markdown));
}

/** An imported document's new nodes, and one save per new page that writes it into a workspace. */
export interface PreparedImport {
  roots: PageNode[];
  saves: { id: string; save: (workspace: string) => Promise<void> }[];
  /** Drops the pages not saved; call it once the import is over, saved or not. */
  release: () => void;
}

/**
 * Reads, converts and prepares a Markdown document's pages in the worker, which keeps them and saves each
 * when asked: the window's thread handles none of the file's text, the blocks or the stored texts.
 */
export async function prepareMarkdownImport(request: MarkdownImport): Promise<PreparedImport> {
  if (workerFailed) return preparedHere(await importedPages(request));
  // A worker that cannot load leaves the import to this thread: its answer then holds the pages themselves.
  const { id, answer } = post({ kind: "import", request }, () => importedPages(request));
  const prepared = (await answer) as Awaited<ReturnType<typeof importedPages>> | { roots: PageNode[]; ids: string[] };
  if ("pages" in prepared) return preparedHere(prepared);
  const lost = () => {
    throw new Error("the Markdown worker stopped before the import was saved");
  };
  return {
    roots: prepared.roots,
    saves: prepared.ids.map((pageId, index) => ({
      id: pageId,
      save: async (workspace) => {
        await post({ kind: "save", importId: id, index, workspace }, lost).answer;
      },
    })),
    release: () => worker?.postMessage({ kind: "release", importId: id, id: nextId++ } satisfies ConversionRequest),
  };
}

function preparedHere({ roots, pages }: Awaited<ReturnType<typeof importedPages>>): PreparedImport {
  return {
    roots,
    saves: pages.map((page) => ({
      id: page.id,
      save: async (workspace) => {
        await savePageText(workspace, page);
      },
    })),
    release: () => undefined,
  };
}
