// What an imported document becomes in the page tree: new nodes and the content to save for each new page.
// The builders only compute, without an editor or a DOM, so they run in the Markdown worker too; the frame
// inserts the nodes and saves the pages.
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import type { PageNode } from "../lib/records";
import { blockPlainText, headingLevelOf, titleFromBlocks } from "../lib/blockText";
import type { PageBlock } from "../content/blockShape";

/** The title of a section whose heading has no text. Not translated: it is written into the workspace. */
export const UNTITLED = "Untitled";

// The builders only look into headings (and a page's first block for its title), so a caller may hand them
// its own stand-ins for the other top-level blocks.
export interface PageSave<B = PageBlock> {
  id: string;
  title: string;
  blocks: B[];
}

export interface ImportResult<B = PageBlock> {
  roots: PageNode[];
  saves: PageSave<B>[];
}

export interface Section<B = PageBlock> {
  title: string;
  blocks: B[];
  children: Section<B>[];
}

export interface SplitResult<B = PageBlock> {
  lead: B[];
  sections: Section<B>[];
}

/** The deepest heading level that still opens a page of its own. */
const DEEPEST_SPLIT_LEVEL = 3;

export function newId(): string {
  return crypto.randomUUID();
}

export function pageNode(id: string, title: string, children: PageNode[] = []): PageNode {
  return { id, title, kind: "page", children };
}

/**
 * Cuts the top-level blocks at headings of exactly `level`; each section is cut again one level deeper,
 * down to level 3. A section's own heading stays its first block.
 */
export function splitByHeading<B>(blocks: readonly B[], level: number): SplitResult<B> {
  const lead: B[] = [];
  const sections: Section<B>[] = [];
  for (const block of blocks) {
    if (headingLevelOf(block) === level) {
      sections.push({ title: blockPlainText(block) || UNTITLED, blocks: [block], children: [] });
    } else {
      (sections.at(-1)?.blocks ?? lead).push(block);
    }
  }
  if (level >= DEEPEST_SPLIT_LEVEL) return { lead, sections };
  return {
    lead,
    sections: sections.map((section) => {
      const inner = splitByHeading(section.blocks, level + 1);
      return { ...section, blocks: inner.lead, children: inner.sections };
    }),
  };
}

/** One document as one page, or as a tree of pages cut at its headings; saves in pre-order. */
export function buildImportTree<B = PageBlock>(
  blocks: B[],
  fallbackTitle: string,
  mapping: MdImportMapping,
  level: MdSplitLevel,
): ImportResult<B> {
  const saves: PageSave<B>[] = [];
  const addPage = (title: string, pageBlocks: B[]) => {
    const id = newId();
    saves.push({ id, title, blocks: pageBlocks });
    return id;
  };
  if (mapping === "single") {
    const title = titleFromBlocks(blocks, fallbackTitle);
    return { roots: [pageNode(addPage(title, blocks), title)], saves };
  }
  const { lead, sections } = splitByHeading(blocks, level);
  const sectionPage = (section: Section<B>): PageNode => {
    const id = addPage(section.title, section.blocks);
    return pageNode(id, section.title, section.children.map(sectionPage));
  };
  if (lead.length === 0 && sections.length > 0) return { roots: sections.map(sectionPage), saves };
  const title = titleFromBlocks(lead, fallbackTitle);
  const id = addPage(title, lead);
  return { roots: [pageNode(id, title, sections.map(sectionPage))], saves };
}

/** A file's name without one final ".md", ".markdown", ".docx" or ".pdf", in any letter case. */
export function stripDocExtension(name: string): string {
  return name.replace(/\.(md|markdown|docx|pdf)$/i, "");
}
