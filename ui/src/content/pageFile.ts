/** A block of page content as stored: the editor's full blocks, or the partial blocks of imports. */
export type PageBlock = Record<string, unknown>;

/** A page file's text: the page's blocks as compact JSON, as the core stores it unchanged. */
export function writePageContent(blocks: readonly unknown[]): string {
  return JSON.stringify(blocks);
}

/**
 * Reads a page file's text for opening the page. Blank text, and JSON other than a non-empty array, is a page
 * without content (null); text that is not JSON throws the parser's error.
 */
export function parsePageContent(text: string): PageBlock[] | null {
  if (text.trim() === "") return null;
  const value: unknown = JSON.parse(text);
  return Array.isArray(value) && value.length > 0 ? (value as PageBlock[]) : null;
}

/**
 * Reads a page file's text where a damaged file must not stop the work (an export, the index text of a
 * rename): text that is not JSON is read like one without content, as no blocks.
 */
export function pageBlocksOrEmpty(text: string): PageBlock[] {
  try {
    return parsePageContent(text) ?? [];
  } catch {
    return [];
  }
}
