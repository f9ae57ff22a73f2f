// pdf.js for tests and benchmarks under Node: its legacy build, parsing in the same thread, as pdf.js does
// wherever there is no web worker. pdf.js 6 calls Promise.withResolvers, which Node 20 lacks and the web view
// has, so it is supplied here before the library loads.
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import type { PdfLibrary, PdfReader } from "../../src/convert/pdf";

function supplyPromiseWithResolvers(): void {
  const promises = Promise as unknown as { withResolvers?: () => unknown };
  promises.withResolvers ??= () => {
    let resolve: unknown;
    let reject: unknown;
    const promise = new Promise((settle, fail) => {
      resolve = settle;
      reject = fail;
    });
    return { promise, resolve, reject };
  };
}

export async function openLegacyReader(): Promise<PdfReader> {
  supplyPromiseWithResolvers();
  const library = (await import("pdfjs-dist/legacy/build/pdf.mjs")) as unknown as PdfLibrary;
  return { library, worker: new library.PDFWorker() };
}

const SAMPLE_WRITER = fileURLToPath(new URL("./pdf_samples.py", import.meta.url));

// Debian's interpreter, which has the cairo bindings; a python3 found first on PATH may not.
const PYTHON = "/usr/bin/python3";

/** Writes the PDF samples (see pdf_samples.py) into a folder. */
export function writePdfSamples(folder: string): void {
  execFileSync(PYTHON, [SAMPLE_WRITER, folder]);
}

/** Writes a long text document of the given number of pages. */
export function writePdfBook(pages: number, file: string): void {
  execFileSync(PYTHON, [SAMPLE_WRITER, "--book", String(pages), file]);
}
