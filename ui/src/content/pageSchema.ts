// The one schema of page content. The editor and the converters both build theirs here, each giving the views
// of the application's own blocks and inline content (made from the configs in blockConfigs.ts), so the two
// know the same blocks, props, inline content and styles, and a converter can only produce what the editor
// opens. What styles may go together is markRules.ts.
import {
  BlockNoteSchema,
  type BlockSpecs,
  defaultBlockSpecs,
  defaultInlineContentSpecs,
  defaultStyleSpecs,
  type InlineContentSpecs,
} from "@blocknote/core";
import { subscriptStyleSpec, superscriptStyleSpec } from "./styles";

const pageStyleSpecs = { ...defaultStyleSpecs, superscript: superscriptStyleSpec, subscript: subscriptStyleSpec };

type OwnBlocks = Pick<BlockSpecs, "codeBlock" | "hint" | "diagram" | "chart">;
type OwnInline = Pick<InlineContentSpecs, "pageLink">;

/** The package's blocks (its code block replaced), inline content and styles, with the application's own. */
export function createPageSchema<B extends OwnBlocks, I extends OwnInline>(blocks: B, inline: I) {
  const { codeBlock: _, ...packageBlocks } = defaultBlockSpecs;
  return BlockNoteSchema.create({
    blockSpecs: { ...packageBlocks, ...blocks },
    inlineContentSpecs: { ...defaultInlineContentSpecs, ...inline },
    styleSpecs: pageStyleSpecs,
  });
}
