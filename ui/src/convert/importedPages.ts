// A Markdown document imported as pages: the new nodes, and each new page's title and top-level blocks. The
// blocks are kept small as they are read (as saved blocks, see SavedBlock) and a page's saved text is made
// only when it is saved, so that a large document is never held as all its blocks at once, nor as all its
// pages' texts.
import type { PageBlock } from "../content/blockShape";
import { SavedBlock } from "../content/pageFile";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import { headingLevelOf } from "../lib/blockText";
import type { PageNode } from "../lib/records";
import { buildImportTree } from "./importTree";
import { readMarkdownPage } from "./pageMarkdown";

/** How a Markdown document becomes pages. */
export interface MarkdownImport {
  /** The title of a page whose blocks give none. */
  title: string;
  mapping: MdImportMapping;
  level: MdSplitLevel;
  /** The title saved for a page whose title is empty. */
  untitled: string;
}

/** One new page of an imported document, whose save is not made yet: its title and its top-level blocks. */
export interface PageSource {
  id: string;
  title: string;
  blocks: (PageBlock | SavedBlock)[];
}

// Headings stay whole: the page tree is cut at them and a page's title is taken from its first one.
const keepBlocks = (blocks: PageBlock[]) =>
  blocks.map((block) => (headingLevelOf(block) === null ? new SavedBlock(block) : block));

/** The document's nodes to insert and each page's blocks in pre-order. */
export function importedDocument(
  markdown: string,
  request: MarkdownImport,
): { roots: PageNode[]; pages: PageSource[] } {
  const blocks = readMarkdownPage(markdown, keepBlocks);
  const { roots, saves } = buildImportTree(blocks, request.title, request.mapping, request.level);
  return {
    roots,
    pages: saves.map(({ id, title, blocks }) => ({ id, title: title === "" ? request.untitled : title, blocks })),
  };
}
