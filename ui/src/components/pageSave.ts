import { indexText } from "../lib/indexInputs";
import { isRecord, type Json } from "../lib/json";

/** The version a workspace needs once a page in it holds a diagram or a chart. */
export const DRAWING_MIN_APP_VERSION = "0.14.0";

/**
 * The title a page gets from its content: the text of its first block when that is a heading (trimmed, or
 * the untitled text when empty); otherwise the title it has.
 */
export function titleFromBlocks(blocks: readonly Json[], currentTitle: string, untitled: string): string {
  const first = blocks[0];
  if (!isRecord(first) || first.type !== "heading") return currentTitle;
  const text = indexText([first]).trim();
  return text === "" ? untitled : text;
}

function holdsDrawing(blocks: readonly Json[]): boolean {
  return blocks.some(
    (block) =>
      isRecord(block) &&
      (block.type === "diagram" || block.type === "chart" || (Array.isArray(block.children) && holdsDrawing(block.children))),
  );
}

/** The workspace's minAppVersion after a save of these blocks: raised only when it has none. */
export function nextMinAppVersion(current: string | undefined, blocks: readonly Json[]): string | undefined {
  if (current !== undefined && current !== "") return current;
  return holdsDrawing(blocks) ? DRAWING_MIN_APP_VERSION : current;
}
