// A Markdown document imported as pages, made ready where it is converted: the new nodes, and for each new
// page what its save sends (the stored text, the title, the index text and the links). In the worker, a
// large document's blocks and texts then never reach the window's thread; only the small tree of nodes does.
import { writePageContent } from "../content/pageFile";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import { readTextFile, savePage } from "../lib/commands";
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

/** The document's pages: the nodes to insert, and each page's save in pre-order. */
export async function importedPages(request: MarkdownImport): Promise<{ roots: PageNode[]; pages: PageText[] }> {
  const markdown = "path" in request.source ? await readTextFile(request.source.path) : request.source.text;
  const { roots, saves } = buildImportTree(readMarkdownPage(markdown), request.title, request.mapping, request.level);
  const pages = saves.map(({ id, title, blocks }) => ({
    id,
    content: writePageContent(blocks),
    title: title === "" ? request.untitled : title,
    text: indexText(blocks),
    links: collectPageLinks(blocks),
  }));
  return { roots, pages };
}

export function savePageText(workspace: string, page: PageText): Promise<null> {
  return savePage(workspace, page.id, page.content, page.title, page.text, page.links);
}
