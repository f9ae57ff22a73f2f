import { editorSchema } from "./schema";

/** A block of page content as stored: the editor's full blocks, or the partial blocks of imports. */
export type PageBlock = Record<string, unknown>;

/**
 * Reads a page file's text. Blank text, and JSON other than a non-empty array, is a page without content
 * (null); text that is not JSON throws the parser's error.
 */
export function parsePageContent(text: string): PageBlock[] | null {
  if (text.trim() === "") return null;
  const value: unknown = JSON.parse(text);
  return Array.isArray(value) && value.length > 0 ? (value as PageBlock[]) : null;
}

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
    if (Array.isArray(content)) {
      for (const item of content) {
        const itemType = typeof item === "object" && item !== null ? (item as Record<string, unknown>).type : undefined;
        if (typeof itemType === "string" && !KNOWN_TYPES.has(itemType)) found.add(itemType);
      }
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
