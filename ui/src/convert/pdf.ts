// PDF import: pdf.js extracts each page's positioned text in its worker, and pdfLayout rebuilds the blocks.
// pdf.js and its worker are chunks of their own, fetched at the first import and kept loaded afterwards.
import type { PDFWorker } from "pdfjs-dist";
import {
  groupTextLines,
  pagesToBlocks,
  toTextRun,
  type PdfBlock,
  type PositionedText,
  type TextLine,
} from "./pdfLayout";

export type PdfLibrary = typeof import("pdfjs-dist");

/** The library together with the worker every document is parsed in. */
export interface PdfReader {
  library: PdfLibrary;
  worker: PDFWorker;
}

let reader: Promise<PdfReader> | null = null;

/** The blocks of a PDF file's text, never empty; rejects with pdf.js's error for a damaged or locked file. */
export async function pdfToBlocks(bytes: ArrayBuffer | Uint8Array): Promise<PdfBlock[]> {
  return pagesToBlocks(await readPdfLines(await loadPdfReader(), bytes));
}

/** The text lines of every page, in page order. The caller's bytes are left as they are. */
export async function readPdfLines(pdf: PdfReader, bytes: ArrayBuffer | Uint8Array): Promise<TextLine[][]> {
  // pdf.js takes ownership of the buffer it is given (it moves it to the worker), so it gets a copy.
  const data = new Uint8Array(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  const task = pdf.library.getDocument({ data, worker: pdf.worker });
  try {
    const pdfDocument = await task.promise;
    const pages: TextLine[][] = [];
    for (let number = 1; number <= pdfDocument.numPages; number++) {
      const page = await pdfDocument.getPage(number);
      const content = await page.getTextContent();
      // Marked-content markers have no text string and are no runs.
      const runs = content.items.filter((item): item is PositionedText & typeof item => "str" in item).map(toTextRun);
      pages.push(groupTextLines(runs));
      page.cleanup();
    }
    return pages;
  } finally {
    await task.destroy();
  }
}

function loadPdfReader(): Promise<PdfReader> {
  reader ??= openReader().catch((error: unknown) => {
    reader = null;
    throw error;
  });
  return reader;
}

async function openReader(): Promise<PdfReader> {
  const [library, workerModule] = await Promise.all([
    import("pdfjs-dist"),
    import("pdfjs-dist/build/pdf.worker.min.mjs?url"),
  ]);
  // One worker, started here and checked once, serves every document: given only a worker source, pdf.js
  // starts a worker per document and, when one fails to load, quietly parses on the page's thread instead.
  // A worker handed to a document is not ended when that document is closed, so conversions may overlap.
  const port = await startWorker(workerModule.default);
  return { library, worker: library.PDFWorker.create({ port }) };
}

/** A module worker that has loaded: pdf.js's worker posts a message as soon as its script runs. */
function startWorker(url: string): Promise<Worker> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(url, { type: "module" });
    const loading = new AbortController();
    const listen = { signal: loading.signal };
    worker.addEventListener(
      "message",
      () => {
        loading.abort();
        resolve(worker);
      },
      listen,
    );
    worker.addEventListener(
      "error",
      (event) => {
        loading.abort();
        worker.terminate();
        reject(new Error(event.message || `the PDF worker ${url} could not be loaded`));
      },
      listen,
    );
  });
}
