// Word import: mammoth writes the document as HTML, which the converter editor's HTML reading turns into
// blocks. The file is read in the conversion worker (where none runs, here); the window mends and reads the
// HTML a few top-level elements at a time and answers its events in between.
import type { PageBlock } from "../content/pageFile";
import { inWorker } from "./conversionWorker";
import { mendWordHtml } from "./docxHtml";
import { htmlToBlockList } from "./html";

// Some tens of milliseconds of the editor's HTML reading: so much HTML, or so many blocks.
const SLICE_LENGTH = 100_000;
const SLICE_PIECES = 200;

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * The blocks of a .docx file, never empty; rejects with the reason for a file past the bounds of its
 * archive or its shape, and with mammoth's error for a file it cannot read.
 */
export async function docxToBlocks(bytes: ArrayBuffer): Promise<PageBlock[]> {
  const pieces = await inWorker({ kind: "docx", bytes }, async () =>
    (await import("./docxRead")).docxToHtmlPieces(bytes),
  );
  const blocks: PageBlock[] = [];
  for (let start = 0; start < pieces.length; ) {
    let end = start + 1;
    let length = pieces[start].length;
    while (end < pieces.length && end - start < SLICE_PIECES && length + pieces[end].length <= SLICE_LENGTH)
      length += pieces[end++].length;
    if (start > 0) await nextTask();
    blocks.push(...htmlToBlockList(mendWordHtml(pieces.slice(start, end).join(""))));
    start = end;
  }
  return blocks.length > 0 ? blocks : [{ type: "paragraph" }];
}
