// Documents brought into an open page: chosen with "Import file here" or dropped on the editor. Word and PDF
// files are read as bytes, everything else as Markdown text; the Word and PDF converters load at first use.
import { readBinaryFile, readTextFile } from "../lib/commands";
import { openDialog, type DialogFilter } from "../lib/host";
import { DOCX_PATTERN, PDF_PATTERN } from "../lib/fileKinds";
import { translateCurrent } from "../i18n/translate";
import { documentKind, documentToBlocks, readDocument } from "./documents";
import type { PageBlock } from "../content/pageFile";

const MARKDOWN_PATTERN = /\.(md|markdown)$/i;

/** Whether a file of this name becomes page content when dropped on the editor. */
export function isPageImportFile(name: string): boolean {
  return MARKDOWN_PATTERN.test(name) || DOCX_PATTERN.test(name) || PDF_PATTERN.test(name);
}

/** Where a document's content comes from: its bytes or its text, read on demand. */
export interface DocumentSource {
  name: string;
  bytes: () => Promise<ArrayBuffer>;
  text: () => Promise<string>;
}

/** The blocks of one document; rejects with the reader's or the converter's error. */
export async function documentBlocks(source: DocumentSource): Promise<PageBlock[]> {
  return documentToBlocks(await readDocument(documentKind(source.name), source));
}

/** A dropped file as a document source. */
export function droppedFile(file: File): DocumentSource {
  return { name: file.name, bytes: () => file.arrayBuffer(), text: () => file.text() };
}

/** A file on disk, read through the host, as a document source. */
export function fileOnDisk(path: string): DocumentSource {
  return { name: path, bytes: () => readBinaryFile(path), text: () => readTextFile(path) };
}

/** The file dialog's filters for documents that can be imported, named by the texts of the asking area. */
export function documentFilters(area: "app" | "editor"): DialogFilter[] {
  const t = translateCurrent;
  return [
    { name: t(`${area}.filterDocuments`), extensions: ["md", "markdown", "docx", "pdf"] },
    { name: t(`${area}.filterMarkdown`), extensions: ["md", "markdown"] },
    { name: t(`${area}.filterWord`), extensions: ["docx"] },
    { name: t(`${area}.filterPdf`), extensions: ["pdf"] },
  ];
}

/** Asks for one document to import into the open page; null when the dialog was cancelled. */
export async function chooseDocumentToImport(): Promise<DocumentSource | null> {
  const answer = await openDialog({
    title: translateCurrent("editor.dlgImportHere"),
    multiple: false,
    filters: documentFilters("editor"),
  });
  return typeof answer === "string" ? fileOnDisk(answer) : null;
}
