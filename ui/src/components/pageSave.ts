import { isRecord, type Json } from "../lib/json";

export { titleFromBlocks } from "../lib/blockText";

/** The version a workspace needs once a page in it holds a diagram or a chart. */
export const DRAWING_MIN_APP_VERSION = "0.14.0";

function holdsDrawing(blocks: readonly Json[]): boolean {
  return blocks.some(
    (block) =>
      isRecord(block) &&
      (block.type === "diagram" ||
        block.type === "chart" ||
        (Array.isArray(block.children) && holdsDrawing(block.children))),
  );
}

/** The workspace's minAppVersion after a save of these blocks: raised only when it has none. */
export function nextMinAppVersion(current: string | undefined, blocks: readonly Json[]): string | undefined {
  if (current !== undefined && current !== "") return current;
  return holdsDrawing(blocks) ? DRAWING_MIN_APP_VERSION : current;
}
