import {
  BlockNoteSchema,
  defaultBlockSpecs,
  defaultInlineContentSpecs,
  defaultStyleSpecs,
  type BlockNoteEditor,
  type PartialBlock,
} from "@blocknote/core";
import { chartBlockSpec } from "./blocks/chart/chartBlock";
import { codeBlockSpec } from "./blocks/code/codeBlock";
import { hintBlockSpec } from "./blocks/hint/hint";
import { pageLinkSpec } from "./blocks/pageLink/pageLink";
import { diagramBlockSpec } from "./blocks/diagram/diagramBlock";
import { subscriptStyleSpec, superscriptStyleSpec } from "../content/styles";

// The editor's schema of page content, used by the editor and the check for unknown content. Each
// application block lives in its own folder under blocks/, made from its config in content/, and is listed
// here after the package's blocks. The converters run on a schema of plain specs made from the same configs
// (convert/converterSchema.ts): a block added here is added there too.
export const editorSchema = BlockNoteSchema.create({
  blockSpecs: {
    ...defaultBlockSpecs,
    codeBlock: codeBlockSpec,
    hint: hintBlockSpec,
    diagram: diagramBlockSpec,
    chart: chartBlockSpec,
  },
  inlineContentSpecs: {
    ...defaultInlineContentSpecs,
    pageLink: pageLinkSpec,
  },
  styleSpecs: {
    ...defaultStyleSpecs,
    superscript: superscriptStyleSpec,
    subscript: subscriptStyleSpec,
  },
});

export type EditorSchema = typeof editorSchema;
export type QuorvelEditor = BlockNoteEditor<
  EditorSchema["blockSchema"],
  EditorSchema["inlineContentSchema"],
  EditorSchema["styleSchema"]
>;
export type EditorPartialBlock = PartialBlock<
  EditorSchema["blockSchema"],
  EditorSchema["inlineContentSchema"],
  EditorSchema["styleSchema"]
>;
