// Documents dropped on the editor become content at the end of the page, one file after another, so their
// order on the page is the drop order. Other files are the editor package's own: it inserts a media or file
// block for each at the drop point, also when they come in one drop with documents.
import type { DragEvent } from "react";
import { appendBlocks } from "./insertBlocks";
import { documentBlocks, isPageImportFile, type DocumentSource } from "../convert/documents";
import { fileFailure } from "../convert/folderImport";
import type { QuorvelEditor } from "./schema";

/** A dropped file as a document source. */
function droppedFile(file: File): DocumentSource {
  return { name: file.name, bytes: () => file.arrayBuffer(), text: () => file.text() };
}

/**
 * Converts the documents in order and appends each one's blocks once it is converted. A damaged or unreadable
 * file adds nothing and is told to `failed` with its name; the next one still comes.
 */
export async function appendDocuments(
  editor: QuorvelEditor,
  sources: readonly DocumentSource[],
  failed: (reason: unknown) => void,
): Promise<void> {
  for (const source of sources) {
    let blocks: Awaited<ReturnType<typeof documentBlocks>>;
    try {
      blocks = await documentBlocks(source);
    } catch (reason) {
      failed(fileFailure(source.name, reason));
      continue;
    }
    appendBlocks(editor, blocks);
  }
}

/** Allows a drop of files on the editor. */
export function onFilesDragOver(event: DragEvent): void {
  if (event.dataTransfer.types.includes("Files")) event.preventDefault();
}

/** Splits dropped files into the documents that become page content and the files left to the editor package. */
export function partitionDroppedFiles(files: readonly File[]): { documents: File[]; others: File[] } {
  const documents: File[] = [];
  const others: File[] = [];
  for (const file of files) (isPageImportFile(file.name) ? documents : others).push(file);
  return { documents, others };
}

/**
 * Takes a drop that holds documents, in the capture phase, before the editor's own drop handling sees it. The
 * package would add a file block for every file of the drop, documents included, so the drop stops here; the
 * other files go to the package in a drop of their own at the same point, which inserts their blocks there.
 */
export function onDocumentsDrop(editor: QuorvelEditor, event: DragEvent, failed: (reason: unknown) => void): void {
  const { documents, others } = partitionDroppedFiles([...event.dataTransfer.files]);
  if (documents.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  if (others.length > 0 && event.target instanceof Element) {
    const transfer = new DataTransfer();
    for (const file of others) transfer.items.add(file);
    const { clientX, clientY } = event;
    event.target.dispatchEvent(
      new window.DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer, clientX, clientY }),
    );
  }
  void appendDocuments(editor, documents.map(droppedFile), failed);
}
