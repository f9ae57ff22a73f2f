// The worker that does the long conversion work (Markdown, Word) away from the window's thread, and the one way to ask
// it: a step and the same step done here, which runs where no worker runs (tests, a worker that failed to load, a
// window whose entry named none).
import type { PageBlock } from "../content/blockShape";
import type { MarkdownImport } from "./importedPages";

/** Where an imported Markdown document comes from: a file the worker reads through the host, or the text. */
export type MarkdownSource = { path: string } | { text: string };

/** What the worker is asked to do. */
export type WorkerStep =
  | { kind: "read"; markdown: string }
  | { kind: "write"; blocks: readonly PageBlock[] }
  /** Reads and converts a document; answers the new nodes and the ids of its pages, which it holds until saved. */
  | { kind: "import"; importId: number; source: MarkdownSource; request: MarkdownImport }
  /** Saves one page of an import into a workspace, then forgets it. */
  | { kind: "save"; importId: number; index: number; workspace: string }
  /** Forgets what is left of an import. */
  | { kind: "forget"; importId: number }
  /** Reads a Word file as the HTML of its top-level elements. */
  | { kind: "docx"; bytes: ArrayBuffer };
export type WorkerRequest = WorkerStep & { id: number };

/**
 * Read blocks come in parts, then a last answer without a result; every other answer comes whole. Each message
 * is unpacked on the window's thread in one go, so parts keep every pause there short.
 */
export type WorkerAnswer =
  { id: number; part: PageBlock[] } | { id: number; result: unknown } | { id: number; error: string };

interface Waiting {
  parts: PageBlock[][] | null;
  runHere: () => unknown;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

let makeWorker: (() => Worker) | null = null;
let worker: Worker | null = null;
let workerFailed = false;
let nextId = 0;
const waiting = new Map<number, Waiting>();

/** Lets large conversions run in the workers this makes: the window's entry names the worker's. */
export function setConversionWorker(make: () => Worker): void {
  makeWorker = make;
}

function startWorker(make: () => Worker): Worker {
  const started = make();
  started.addEventListener("message", (event: MessageEvent<WorkerAnswer>) => {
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
  // A worker that cannot load answers nothing: what it was given is done here instead.
  started.addEventListener("error", () => {
    workerFailed = true;
    worker = null;
    started.terminate();
    const requests = [...waiting.values()];
    waiting.clear();
    for (const request of requests) {
      try {
        request.resolve(request.runHere());
      } catch (error) {
        request.reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
  });
  return started;
}

/** Runs a step here, settling like one done in the worker: a throw rejects. */
export function here<T>(run: () => T): Promise<Awaited<T>> {
  return new Promise((resolve) => resolve(run() as Awaited<T>));
}

/** Runs a step in the worker, or runs `runHere` (which does the same) where no worker runs. */
export function inWorker<T>(step: WorkerStep, runHere: () => T): Promise<Awaited<T>> {
  if (makeWorker === null || workerFailed) return here(runHere);
  worker ??= startWorker(makeWorker);
  const id = nextId++;
  return new Promise<Awaited<T>>((resolve, reject) => {
    const parts = step.kind === "read" ? [] : null;
    waiting.set(id, { parts, runHere, resolve: resolve as (value: unknown) => void, reject });
    worker?.postMessage({ ...step, id } as WorkerRequest);
  });
}
