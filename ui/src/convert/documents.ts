// Word, PDF and Markdown documents as page blocks, taken from a source that reads them: a file on disk, a
// dropped file. Word and PDF files are read as bytes, everything else as Markdown text; the Word and PDF
// converters are chunks of their own, loaded at first use.
import { DOCX_PATTERN, PDF_PATTERN } from "../lib/fileKinds";
import type { PageBlock } from "../content/blockShape";
import { translateCurrent } from "../i18n/translate";
import { markdownToBlocks } from "./markdownConversions";

const MARKDOWN_PATTERN = /\.(md|markdown)$/i;

/** Whether a file of this name becomes page content when dropped on the editor. */
export function isPageImportFile(name: string): boolean {
  return MARKDOWN_PATTERN.test(name) || DOCX_PATTERN.test(name) || PDF_PATTERN.test(name);
}

/** The file dialog's filters for documents that can be imported, named by the texts of the asking area. */
export function documentFilters(area: "app" | "editor"): { name: string; extensions: string[] }[] {
  const t = translateCurrent;
  return [
    { name: t(`${area}.filterDocuments`), extensions: ["md", "markdown", "docx", "pdf"] },
    { name: t(`${area}.filterMarkdown`), extensions: ["md", "markdown"] },
    { name: t(`${area}.filterWord`), extensions: ["docx"] },
    { name: t(`${area}.filterPdf`), extensions: ["pdf"] },
  ];
}

/** Where a document's content comes from: its bytes or its text, read on demand. */
export interface DocumentSource {
  name: string;
  bytes: () => Promise<ArrayBuffer>;
  text: () => Promise<string>;
}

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
export async function readDocument(kind: DocumentKind, read: DocumentSource): Promise<DocumentData> {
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

/** The blocks of one document; rejects with the reader's or the converter's error. */
export async function documentBlocks(source: DocumentSource): Promise<PageBlock[]> {
  return documentToBlocks(await readDocument(documentKind(source.name), source));
}
