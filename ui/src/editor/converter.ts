import { BlockNoteEditor } from "@blocknote/core";
import { editorSchema, type QuorvelEditor } from "./schema";

let converter: QuorvelEditor | null = null;

/** One editor without a view, made at the first call and kept, on which the Markdown and HTML conversions run. */
export function getConverterEditor(): QuorvelEditor {
  converter ??= BlockNoteEditor.create({ schema: editorSchema });
  return converter;
}
