// Documents dropped on the editor become content at the end of the page, one file after another, so their
// order on the page is the drop order. Other files are the editor package's own: it inserts a media or file
// block for each at the drop point.
import type { DragEvent } from "react";
import { appendBlocks } from "./insertBlocks";
import { documentBlocks, droppedFile, isPageImportFile, type DocumentSource } from "../convert/documentFiles";
import type { QuorvelEditor } from "./schema";

/** Converts the documents in order and appends each one's blocks once it is converted; a failed one adds nothing. */
export async function appendDocuments(editor: QuorvelEditor, sources: readonly DocumentSource[]): Promise<void> {
  for (const source of sources) {
    let blocks: Awaited<ReturnType<typeof documentBlocks>>;
    try {
      blocks = await documentBlocks(source);
    } catch {
      // A damaged or unreadable file is skipped without a message; the next one still comes.
      continue;
    }
    appendBlocks(editor, blocks);
  }
}

/** Allows a drop of files on the editor. */
export function onFilesDragOver(event: DragEvent): void {
  if (event.dataTransfer.types.includes("Files")) event.preventDefault();
}

/**
 * Takes a drop that holds documents, in the capture phase, before the editor's own drop handling sees it.
 * A drop of documents alone is wholly ours, so the package adds no file block for them; in a drop that
 * also holds other files the package still inserts its blocks for every file, so none of those is lost.
 */
export function onDocumentsDrop(editor: QuorvelEditor, event: DragEvent): void {
  const files = [...event.dataTransfer.files];
  const documents = files.filter((file) => isPageImportFile(file.name));
  if (documents.length === 0) return;
  event.preventDefault();
  if (documents.length === files.length) event.stopPropagation();
  void appendDocuments(editor, documents.map(droppedFile));
}
