// Documents brought into an open page: chosen with "Import file here" or dropped on the editor. Word and PDF
// files are read as bytes, everything else as Markdown text; the Word and PDF converters load at first use.
import { readBinaryFile, readTextFile } from "../lib/commands";
import { openDialog, type DialogFilter } from "../lib/host";
import { DOCX_PATTERN, PDF_PATTERN } from "../lib/utils";
import { translateCurrent } from "../i18n";
import { markdownToBlocks } from "../convert/markdown";
import type { PageBlock } from "./pageContent";

const MARKDOWN_PATTERN = /\.(md|markdown)$/i;

/** Whether a file of this name becomes page content when dropped on the editor. */
export function isPageImportFile(name: string): boolean {
  return MARKDOWN_PATTERN.test(name) || DOCX_PATTERN.test(name) || PDF_PATTERN.test(name);
}

/** How a document of this name is read: as Word, as PDF, or (any other name) as Markdown text. */
export type DocumentKind = "docx" | "pdf" | "markdown";

export function documentKind(name: string): DocumentKind {
  if (DOCX_PATTERN.test(name)) return "docx";
  if (PDF_PATTERN.test(name)) return "pdf";
  return "markdown";
}

/** Where a document's content comes from: its bytes or its text, read on demand. */
export interface DocumentSource {
  name: string;
  bytes: () => Promise<ArrayBuffer>;
  text: () => Promise<string>;
}

/** The blocks of one document; rejects with the reader's or the converter's error. */
export async function documentBlocks(source: DocumentSource): Promise<PageBlock[]> {
  const kind = documentKind(source.name);
  switch (kind) {
    case "docx":
      return (await import("../convert/docx")).docxToBlocks(await source.bytes());
    case "pdf":
      return (await (await import("../convert/pdf")).pdfToBlocks(await source.bytes())) as PageBlock[];
    case "markdown":
      return markdownToBlocks(await source.text());
    default: {
      const unknown: never = kind;
      throw new Error(`unknown document kind ${String(unknown)}`);
    }
  }
}

/** A dropped file as a document source. */
export function droppedFile(file: File): DocumentSource {
  return { name: file.name, bytes: () => file.arrayBuffer(), text: () => file.text() };
}

/** A file on disk, read through the host, as a document source. */
export function fileOnDisk(path: string): DocumentSource {
  return { name: path, bytes: () => readBinaryFile(path), text: () => readTextFile(path) };
}

function importHereFilters(): DialogFilter[] {
  const t = translateCurrent;
  return [
    { name: t("editor.filterDocuments"), extensions: ["md", "markdown", "docx", "pdf"] },
    { name: t("editor.filterMarkdown"), extensions: ["md", "markdown"] },
    { name: t("editor.filterWord"), extensions: ["docx"] },
    { name: t("editor.filterPdf"), extensions: ["pdf"] },
  ];
}

/** Asks for one document to import into the open page; null when the dialog was cancelled. */
export async function chooseDocumentToImport(): Promise<DocumentSource | null> {
  const answer = await openDialog({ title: translateCurrent("editor.dlgImportHere"), multiple: false, filters: importHereFilters() });
  return typeof answer === "string" ? fileOnDisk(answer) : null;
}
