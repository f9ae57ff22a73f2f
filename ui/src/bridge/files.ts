// A file on disk as the converters take a document's source: its bytes or its text, read through the host
// when the converter asks for one of them.
import type { DocumentSource } from "../convert/documents";
import { readBinaryFile, readTextFile } from "./commands";

export function fileOnDisk(path: string): DocumentSource {
  return { name: path, bytes: () => readBinaryFile(path), text: () => readTextFile(path) };
}
