// Word, PDF and Markdown documents as page blocks. The Word and PDF converters are chunks of their own, loaded
// at first use.
import { DOCX_PATTERN, PDF_PATTERN } from "../lib/fileKinds";
import type { PageBlock } from "../content/blockShape";
import { markdownToBlocks } from "./markdown";

/** How a document is read: as Word, as PDF, or as Markdown text. */
export type DocumentKind = "docx" | "pdf" | "markdown";

/** A document's content as its converter takes it: Word and PDF as bytes, Markdown as text. */
export type DocumentData = { kind: "markdown"; text: string } | { kind: "docx" | "pdf"; bytes: ArrayBuffer };

/** The kind of a document of this name; any name that is not Word or PDF is read as Markdown. */
export function documentKind(name: string): DocumentKind {
  if (DOCX_PATTERN.test(name)) return "docx";
  if (PDF_PATTERN.test(name)) return "pdf";
  return "markdown";
}

/** Reads a document of this kind through whichever of the two readers its converter needs. */
export async function readDocument(
  kind: DocumentKind,
  read: { bytes: () => Promise<ArrayBuffer>; text: () => Promise<string> },
): Promise<DocumentData> {
  return kind === "markdown" ? { kind, text: await read.text() } : { kind, bytes: await read.bytes() };
}

/** The blocks of a document; rejects with the converter's error. */
export async function documentToBlocks(data: DocumentData): Promise<PageBlock[]> {
  switch (data.kind) {
    case "docx":
      return (await import("./docx")).docxToBlocks(data.bytes);
    case "pdf":
      return (await (await import("./pdf")).pdfToBlocks(data.bytes)) as PageBlock[];
    case "markdown":
      return markdownToBlocks(data.text);
    default: {
      const unknown: never = data;
      throw new Error(`unknown document kind ${String(unknown)}`);
    }
  }
}
