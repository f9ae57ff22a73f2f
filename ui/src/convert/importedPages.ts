// A Markdown document imported as pages, made ready where it is converted: the new nodes, and for each new
// page what its save sends (the stored text, the title, the index text and the links). In the worker, a
// large document's blocks and texts then never reach the window's thread; only the small tree of nodes does.
import type { PageBlock } from "../content/blockShape";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import { readTextFile, savePage } from "../lib/commands";
import { headingLevelOf } from "../lib/blockText";
import { collectPageLinks, indexText } from "../lib/indexInputs";
import type { PageNode } from "../lib/records";
import { buildImportTree } from "./importTree";
import { readMarkdownPage } from "./markdownConvert";

export interface MarkdownImport {
  /** The file to read through the host, or the text itself. */
  source: { path: string } | { text: string };
  /** The title of a page whose blocks give none. */
  title: string;
  mapping: MdImportMapping;
  level: MdSplitLevel;
  /** The title saved for a page whose title is empty. */
  untitled: string;
}

export interface PageText {
  id: string;
  content: string;
  title: string;
  text: string;
  links: string[];
}

/**
 * A top-level block other than a heading as its page's save needs it: its stored text, index text and
 * links, a small part of the memory of the block itself.
 */
class StoredBlock {
  readonly json: string;
  readonly text: string;
  readonly links: string[];
  constructor(block: PageBlock) {
    this.json = JSON.stringify(block);
    this.text = indexText([block]);
    this.links = collectPageLinks([block]);
  }
}

// Headings stay whole: the page tree is cut at them and a page's title is taken from its first one.
const keepBlocks = (blocks: PageBlock[]) =>
  blocks.map((block) => (headingLevelOf(block) === null ? new StoredBlock(block) : block));

/** One new page of an imported document, whose save is not made yet: its title and its top-level blocks. */
export interface PageSource {
  id: string;
  title: string;
  blocks: (PageBlock | StoredBlock)[];
}

/**
 * The document's nodes to insert and each page's blocks in pre-order. The blocks are kept small as they
 * are read and a page's stored text is made only when it is saved, so that a large document is never
 * held as all its blocks at once, nor as all its pages' texts.
 */
export async function importedDocument(request: MarkdownImport): Promise<{ roots: PageNode[]; pages: PageSource[] }> {
  const markdown = "path" in request.source ? await readTextFile(request.source.path) : request.source.text;
  const blocks = readMarkdownPage(markdown, keepBlocks);
  const { roots, saves } = buildImportTree(blocks, request.title, request.mapping, request.level);
  return {
    roots,
    pages: saves.map(({ id, title, blocks }) => ({ id, title: title === "" ? request.untitled : title, blocks })),
  };
}

/** What a page's save sends; the stored text is the one writePageContent gives for the blocks read whole. */
export function pageText({ id, title, blocks }: PageSource): PageText {
  const stored = blocks.map((block) => (block instanceof StoredBlock ? block : new StoredBlock(block)));
  return {
    id,
    content: `[${stored.map((block) => block.json).join(",")}]`,
    title,
    text: stored.map((block) => block.text).join(""),
    links: [...new Set(stored.flatMap((block) => block.links))],
  };
}

/** The document's pages: the nodes to insert, and each page's save in pre-order. */
export async function importedPages(request: MarkdownImport): Promise<{ roots: PageNode[]; pages: PageText[] }> {
  const { roots, pages } = await importedDocument(request);
  return { roots, pages: pages.map(pageText) };
}

export function savePageText(workspace: string, page: PageText): Promise<null> {
  return savePage(workspace, page.id, page.content, page.title, page.text, page.links);
}
