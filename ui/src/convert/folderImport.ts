// What an imported folder becomes in the page tree: a tree that mirrors it, its documents converted by kind.
import type { MdTreeEntry, PageNode } from "../lib/records";
import type { PageBlock } from "../content/blockShape";
import { translateCurrent } from "../i18n/translate";
import { errorText } from "../lib/errorText";
import { base64ToArrayBuffer } from "./base64";
import { documentToBlocks } from "./documents";
import { type ImportResult, newId, pageNode, type PageSave, stripDocExtension } from "./importTree";

const INDEX_FILE = /^index\.(md|markdown)$/i;

/** The blocks of one file of a folder listing, by its kind; Word and PDF files come as base64 text. */
export function treeEntryToBlocks(entry: MdTreeEntry): Promise<PageBlock[]> {
  const { kind, content } = entry;
  return documentToBlocks(
    kind === "md" ? { kind: "markdown", text: content } : { kind, bytes: base64ToArrayBuffer(content) },
  );
}

/** The failure of one file of an import, told with the file's name. */
export function fileFailure(name: string, reason: unknown): Error {
  return new Error(translateCurrent("app.importFileFailed", { name, error: errorText(reason) }));
}

/** The file's blocks; a file that cannot be converted fails the import with its name. */
function namedBlocks(entry: MdTreeEntry): Promise<PageBlock[]> {
  return treeEntryToBlocks(entry).catch((reason: unknown) => {
    throw fileFailure(entry.name, reason);
  });
}

/**
 * A folder listing as a tree that mirrors it: a folder with an index file becomes a page holding that file,
 * one without a folder node; every other file a page. The entries of one folder convert at the same time;
 * a page's save is added once its blocks are ready, so a folder's entries come before the folder's page.
 */
export async function buildFolderImportTree(entries: readonly MdTreeEntry[]): Promise<ImportResult> {
  const saves: PageSave[] = [];
  const convert = async (entry: MdTreeEntry): Promise<PageNode> => {
    const id = newId();
    if (!entry.is_dir) {
      const title = stripDocExtension(entry.name);
      const blocks = await namedBlocks(entry);
      saves.push({ id, title, blocks });
      return pageNode(id, title);
    }
    const index = entry.children.find((child) => !child.is_dir && INDEX_FILE.test(child.name));
    const [children, blocks] = await Promise.all([
      Promise.all(entry.children.filter((child) => child !== index).map(convert)),
      index === undefined ? null : namedBlocks(index),
    ]);
    if (blocks === null) return { id, title: entry.name, kind: "folder", children };
    saves.push({ id, title: entry.name, blocks });
    return pageNode(id, entry.name, children);
  };
  const roots = await Promise.all(entries.map(convert));
  return { roots, saves };
}
