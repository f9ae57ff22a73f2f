import type { BlockNoteEditor, PartialBlock } from "@blocknote/core";
import { createPageSchema } from "../content/pageSchema";
import { chartBlockSpec } from "./blocks/chart/chartBlock";
import { codeBlockSpec } from "./blocks/code/codeBlock";
import { hintBlockSpec } from "./blocks/hint/hint";
import { pageLinkSpec } from "./blocks/pageLink/pageLink";
import { diagramBlockSpec } from "./blocks/diagram/diagramBlock";

// The editor's schema of page content, used by the editor and the check for unknown content: the page format's
// schema with the editor's views of the application's blocks, each in its own folder under blocks/.
export const editorSchema = createPageSchema(
  { codeBlock: codeBlockSpec, hint: hintBlockSpec, diagram: diagramBlockSpec, chart: chartBlockSpec },
  { pageLink: pageLinkSpec },
);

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
