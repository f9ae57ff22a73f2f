import { collectPageLinks, indexText } from "../lib/indexInputs";

/** A block of page content as stored: the editor's full blocks, or the partial blocks of imports. */
export type PageBlock = Record<string, unknown>;

/**
 * What a page's save writes: the page file's text (the blocks as compact JSON, which the core stores
 * unchanged), the title, and the index inputs (the plain search text and the ids of the linked pages).
 */
export interface PageText {
  content: string;
  title: string;
  text: string;
  links: string[];
}

/**
 * A top-level block's share of its page's saved text, made once. A large import keeps its blocks in this
 * form until their page is saved, a small part of the memory of the blocks themselves.
 */
export class SavedBlock {
  readonly json: string;
  readonly text: string;
  readonly links: string[];
  constructor(block: unknown) {
    this.json = JSON.stringify(block);
    this.text = indexText([block]);
    this.links = collectPageLinks([block]);
  }
}

/** The saved text of a page with this title and these top-level blocks, any of them already saved blocks. */
export function pageText(title: string, blocks: readonly unknown[]): PageText {
  const saved = blocks.map((block) => (block instanceof SavedBlock ? block : new SavedBlock(block)));
  return {
    content: `[${saved.map((block) => block.json).join(",")}]`,
    title,
    text: saved.map((block) => block.text).join(""),
    links: [...new Set(saved.flatMap((block) => block.links))],
  };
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
