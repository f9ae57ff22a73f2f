// A page with its subpages, or a folder, as Markdown: a folder of files that mirrors the tree, or one
// combined text in which subpages become nested headings. Pages are read and converted one after another.

import { blockPlainText } from "../lib/blockText";
import type { ExportFile, PageNode } from "../lib/records";
import type { PageBlock } from "../content/blockShape";
import { UNTITLED } from "./importTree";
import { blocksToMarkdown } from "./markdownConversions";
import { readMarkdown } from "./syntaxTreeReader";

/** Gives the blocks of a page by its id; a page without content gives an empty list. */
export type PageReader = (id: string) => Promise<PageBlock[]>;

/** One line of the combined export's outline: a folder has no id; the exported node has depth 0. */
export interface OutlineEntry {
  title: string;
  id: string | null;
  depth: number;
}

const MAX_FILE_NAME_UNITS = 80;
const INDEX_NAME = "index";

/** A title as a file name: no path or reserved characters, white space folded, no leading dots, at most 80 units. */
export function safeFileName(title: string): string {
  let name = (title === "" ? UNTITLED : title)
    .replace(/[\\/:*?"<>|]/g, "-")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^\.+/, "")
    .slice(0, MAX_FILE_NAME_UNITS);
  // A cut through a surrogate pair would leave half a character, which no file system name can hold.
  if (/[\uD800-\uDBFF]$/.test(name)) name = name.slice(0, -1);
  return name === "" ? UNTITLED : name;
}

/** The name, or the name with "-1", "-2", … when its lower-cased form is taken; the choice is then taken. */
export function uniqueName(name: string, taken: Set<string>): string {
  let candidate = name;
  for (let n = 1; taken.has(candidate.toLowerCase()); n++) candidate = `${name}-${n}`;
  taken.add(candidate.toLowerCase());
  return candidate;
}

const isFolder = (node: PageNode) => node.kind === "folder";

/**
 * The node as files under a folder of its own name: a page without subpages is "name.md", a page with
 * subpages "name/index.md" beside its subpages' files, a folder only a folder. No subpage can take the name
 * of its parent's index file.
 */
export async function buildExportFiles(node: PageNode, readPage: PageReader): Promise<ExportFile[]> {
  const files: ExportFile[] = [];
  const walk = async (current: PageNode, prefix: string, taken: Set<string>): Promise<void> => {
    const name = uniqueName(safeFileName(current.title), taken);
    const inner = prefix + name + "/";
    if (isFolder(current)) {
      const names = new Set<string>();
      for (const child of current.children) await walk(child, inner, names);
      return;
    }
    const content = await blocksToMarkdown(await readPage(current.id));
    if (current.children.length === 0) {
      files.push({ rel_path: prefix + name + ".md", content });
      return;
    }
    files.push({ rel_path: inner + INDEX_NAME + ".md", content });
    const names = new Set([INDEX_NAME]);
    for (const child of current.children) await walk(child, inner, names);
  };
  await walk(node, "", new Set());
  return files;
}

const LEADING_TITLE = /^\s*(#[^\S\r\n][^\r\n]*)(?:\r?\n)+/;

/**
 * Removes a leading level-1 heading line and the line breaks after it when its text repeats the title (the
 * outline heading above it says the same); any other heading, and anything else at the start, stays.
 */
export function stripLeadingTitle(text: string, title: string): string {
  const match = LEADING_TITLE.exec(text);
  if (match === null) return text;
  const [heading] = readMarkdown(match[1]);
  return heading !== undefined && blockPlainText(heading) === title.trim() ? text.slice(match[0].length) : text;
}

/** Pushes every heading line n levels deeper, at most to level 6; fenced code is not spared. */
export function demoteHeadings(text: string, n: number): string {
  if (n < 1) return text;
  return text.replace(
    /^(#{1,6})(\s)/gm,
    (_, hashes: string, space: string) => "#".repeat(Math.min(6, hashes.length + n)) + space,
  );
}

/** The outline's headings, each followed by its page's text with a heading repeating its title removed and its headings pushed down. */
export function joinCombinedMarkdown(entries: readonly OutlineEntry[], markdownOf: (id: string) => string): string {
  const parts: string[] = [];
  for (const entry of entries) {
    parts.push(`${"#".repeat(Math.min(6, entry.depth + 1))} ${entry.title}`);
    if (entry.id === null) continue;
    const body = demoteHeadings(stripLeadingTitle(markdownOf(entry.id), entry.title), entry.depth).trim();
    if (body !== "") parts.push(body);
  }
  return parts.join("\n\n") + "\n";
}

function outline(node: PageNode, depth: number, entries: OutlineEntry[]): OutlineEntry[] {
  entries.push({ title: node.title, id: isFolder(node) ? null : node.id, depth });
  for (const child of node.children) outline(child, depth + 1, entries);
  return entries;
}

/** The node and its descendants as one Markdown text, subpages as nested headings. */
export async function buildCombinedMarkdown(node: PageNode, readPage: PageReader): Promise<string> {
  const entries = outline(node, 0, []);
  const markdown = new Map<string, string>();
  for (const entry of entries) {
    if (entry.id !== null) markdown.set(entry.id, await blocksToMarkdown(await readPage(entry.id)));
  }
  return joinCombinedMarkdown(entries, (id) => markdown.get(id) ?? "");
}
