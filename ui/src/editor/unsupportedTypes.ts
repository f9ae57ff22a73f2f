import { inlineItemsOf } from "../content/blockShape";
import { editorSchema } from "./schema";

// The check that keeps content the editor cannot load away from it. It reads the editor's schema, so it loads
// with the editor, not with the frame.

const KNOWN_TYPES: ReadonlySet<string> = new Set([
  ...Object.keys(editorSchema.blockSchema),
  ...Object.keys(editorSchema.inlineContentSchema),
  "text",
  "link",
]);

function collectUnknown(blocks: readonly unknown[], found: Set<string>): void {
  for (const block of blocks) {
    if (typeof block !== "object" || block === null) continue;
    const { type, content, children } = block as Record<string, unknown>;
    if (typeof type === "string" && !KNOWN_TYPES.has(type)) found.add(type);
    for (const item of inlineItemsOf(content)) {
      const itemType = typeof item === "object" && item !== null ? (item as Record<string, unknown>).type : undefined;
      if (typeof itemType === "string" && !KNOWN_TYPES.has(itemType)) found.add(itemType);
    }
    if (Array.isArray(children)) collectUnknown(children, found);
  }
}

/** The block and inline types of a page that the schema does not know, in the order first met, or null. */
export function findUnsupportedTypes(blocks: readonly unknown[]): string[] | null {
  const found = new Set<string>();
  collectUnknown(blocks, found);
  return found.size > 0 ? [...found] : null;
}
