// The plain text and title of blocks, for naming pages after their first heading.
import { inlineText } from "./indexInputs";
import { isRecord, type Json } from "./json";

/** A heading's level (1 when it has none), or null for any other block. */
export function headingLevelOf(block: Json): number | null {
  if (!isRecord(block) || block.type !== "heading") return null;
  const level = isRecord(block.props) ? block.props.level : undefined;
  return typeof level === "number" ? level : 1;
}

/**
 * The trimmed text of a block's own inline content (not its children); a block whose content is a plain
 * text, as imports make them, gives that text trimmed.
 */
export function blockPlainText(block: Json): string {
  if (!isRecord(block)) return "";
  return typeof block.content === "string" || Array.isArray(block.content) ? inlineText(block.content).trim() : "";
}

/**
 * The text of the first block when it is a heading with text, else the fallback. An empty first heading
 * gives `emptyHeading`, which is the fallback unless the caller names another title for that case.
 */
export function titleFromBlocks(blocks: readonly Json[], fallback: string, emptyHeading: string = fallback): string {
  const first = blocks[0];
  if (headingLevelOf(first) === null) return fallback;
  const text = blockPlainText(first);
  return text === "" ? emptyHeading : text;
}
