import { BlockNoteEditor } from "@blocknote/core";
import { converterSchema, type ConverterEditor } from "./converterSchema";

let converter: ConverterEditor | null = null;

/** One editor without a view, made at the first call and kept, on which the Markdown and HTML conversions run. */
export function getConverterEditor(): ConverterEditor {
  converter ??= BlockNoteEditor.create({ schema: converterSchema });
  return converter;
}
