// Imports into the page tree: a Markdown, Word or PDF file (chosen in a dialog or dropped on the sidebar) and a
// whole folder of them. Failures go to the error bar; a cancelled dialog ends the import silently.

import { readMdTree, readTextFile } from "../bridge/commands";
import { fileOnDisk } from "../bridge/files";
import { openDialog } from "../bridge/host";
import { pageText } from "../content/pageFile";
import { type DocumentData, documentFilters, documentKind, documentToBlocks, readDocument } from "../convert/documents";
import { buildFolderImportTree, fileFailure } from "../convert/folderImport";
import type { MarkdownImport } from "../convert/importedPages";
import { buildImportTree, type PageSave, stripDocExtension } from "../convert/importTree";
import { inWorker, type MarkdownSource } from "../convert/conversionWorker";
import { translateCurrent } from "../i18n";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import { appendNode } from "../lib/pageTree";
import type { MdTreeEntry, PageNode } from "../lib/records";
import type { ExchangeContext } from "./exchange";
import { HeldImports } from "./heldImports";
import type { ImportTracker } from "./importProgress";
import { savePageFile } from "./pageSave";
import type { PageSaves } from "./usePageSaves";

const IMPORTED_TITLE = "Imported";

/** The fallback title of a file chosen in a dialog: its name without the document extension. */
export function importTitleFromPath(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? "";
  return stripDocExtension(name === "" ? IMPORTED_TITLE : name);
}

/** One new page of an import: its id, and its save into a workspace, queued behind that page's saves. */
interface NewPage {
  id: string;
  save: (queue: Pick<PageSaves, "enqueueSave">, workspace: string) => Promise<void>;
}

/** New pages saved from blocks held here. */
function pagesOfBlocks(saves: readonly PageSave[]): NewPage[] {
  return saves.map(({ id, title, blocks }) => ({
    id,
    save: (queue, workspace) =>
      savePageFile(queue, workspace, id, pageText(title === "" ? translateCurrent("app.untitled") : title, blocks)),
  }));
}

/** Appends the roots, shows them, then saves their pages in order; the first root opens when it is a page. */
export async function insertImportedNodes(
  context: ExchangeContext,
  roots: PageNode[],
  saves: readonly NewPage[],
  parentId: string | null,
  progress?: ImportTracker,
): Promise<void> {
  if (roots.length === 0) return;
  const { workspace, tree, saves: queue, page } = context;
  const target = workspace.session.current;
  if (target === null) return;
  const pages = roots.reduce((forest, root) => appendNode(forest, root, parentId), target.manifest.pages);
  if (parentId !== null) tree.expandNode(parentId);
  if (!(await workspace.writeManifest(target, { ...target.manifest, pages }))) return;
  for (const [index, save] of saves.entries()) {
    await save.save(queue, target.path);
    progress?.pages(index + 1, saves.length);
  }
  if (roots[0].kind === "page" && workspace.session.current === target) await page.openPage(roots[0].id);
}

/** A Markdown document to import: the text of a dropped file, or a file on disk that the worker reads. */
export type ImportSource = DocumentData | { kind: "markdownFile"; path: string };

// The imports held here where no worker runs.
const heldHere = new HeldImports();
let nextImportId = 0;

// A Markdown document is read, converted and saved by the worker's steps; only its new nodes come here.
async function importMarkdown(
  context: ExchangeContext,
  source: MarkdownSource,
  request: MarkdownImport,
  parentId: string | null,
  progress: ImportTracker,
): Promise<void> {
  const importId = nextImportId++;
  const { roots, ids } = await inWorker({ kind: "import", importId, source, request }, () =>
    heldHere.start(importId, source, request),
  );
  try {
    const saves = ids.map((id, index) => ({
      id,
      save: (queue: Pick<PageSaves, "enqueueSave">, workspace: string) =>
        queue.enqueueSave(workspace, id, () =>
          inWorker({ kind: "save", importId, index, workspace }, () => heldHere.save(importId, index, workspace)),
        ),
    }));
    await insertImportedNodes(context, roots, saves, parentId, progress);
  } finally {
    void inWorker({ kind: "forget", importId }, () => heldHere.forget(importId));
  }
}

/** Imports one document under the parent, split into pages as the settings or the options dialog say. */
export async function importDocument(
  context: ExchangeContext,
  source: ImportSource,
  title: string,
  parentId: string | null,
): Promise<void> {
  const { workspace, settings, askMarkdownOptions } = context;
  if (workspace.session.current === null) return;
  let mapping: MdImportMapping = settings.mdImportMapping;
  let level: MdSplitLevel = settings.mdSplitLevel;
  if (mapping === "ask") {
    const answer = await askMarkdownOptions("import", translateCurrent("app.mdImportTitle", { title }));
    if (answer === null || typeof answer === "string") return;
    ({ mapping, level } = answer);
  }
  const progress = context.startImport();
  try {
    if (source.kind === "markdownFile" || source.kind === "markdown") {
      const from = source.kind === "markdown" ? { text: source.text } : { path: source.path };
      await importMarkdown(
        context,
        from,
        { title, mapping, level, untitled: translateCurrent("app.untitled") },
        parentId,
        progress,
      );
      return;
    }
    const blocks = await documentToBlocks(source);
    const { roots, saves } = buildImportTree(blocks, title, mapping, level);
    await insertImportedNodes(context, roots, pagesOfBlocks(saves), parentId, progress);
  } catch (reason) {
    context.showError(reason);
  } finally {
    progress.end();
  }
}

/** Imports a file chosen in a dialog at the top level, read as the kind its name says. */
export async function importFileFromDialog(context: ExchangeContext): Promise<void> {
  if (context.workspace.session.current === null) return;
  const path = await openDialog({
    title: translateCurrent("app.dlgImportFile"),
    multiple: false,
    filters: documentFilters("app"),
  });
  if (typeof path !== "string") return;
  const title = importTitleFromPath(path);
  const kind = documentKind(path);
  let source: ImportSource;
  try {
    source = kind === "markdown" ? { kind: "markdownFile", path } : await readDocument(kind, fileOnDisk(path));
  } catch (reason) {
    context.showError(reason);
    return;
  }
  await importDocument(context, source, title, null);
}

/** Imports a chosen folder's documents and subfolders as top-level nodes; no options are asked. */
export async function importFolderFromDialog(context: ExchangeContext): Promise<void> {
  if (context.workspace.session.current === null) return;
  const folder = await openDialog({
    title: translateCurrent("app.dlgImportFolder"),
    directory: true,
    multiple: false,
  });
  if (typeof folder !== "string") return;
  const progress = context.startImport();
  try {
    const unread: string[] = [];
    const entries = await withUnreadText(folder, await readMdTree(folder), unread);
    const { roots, saves } = await buildFolderImportTree(entries);
    await insertImportedNodes(context, roots, pagesOfBlocks(saves), null, progress);
    if (unread.length > 0) context.showError(new Error(unread.join("; ")));
  } catch (reason) {
    context.showError(reason);
  } finally {
    progress.end();
  }
}

/**
 * The listing with its Markdown files that came without text read once more: the listing gives a file that
 * cannot be read as text (not UTF-8, no permission) as an empty one. An empty file stays; one that cannot be
 * read is left out of the import and its failure, naming it by its place in the folder, goes to `unread`.
 */
async function withUnreadText(folder: string, entries: readonly MdTreeEntry[], unread: string[], prefix = "") {
  const kept: MdTreeEntry[] = [];
  for (const entry of entries) {
    const place = `${prefix}${entry.name}`;
    if (entry.is_dir) {
      kept.push({ ...entry, children: await withUnreadText(folder, entry.children, unread, `${place}/`) });
      continue;
    }
    if (entry.kind !== "md" || entry.content !== "") {
      kept.push(entry);
      continue;
    }
    try {
      kept.push({ ...entry, content: await readTextFile(`${folder}/${place}`) });
    } catch (reason) {
      unread.push(fileFailure(place, reason).message);
    }
  }
  return kept;
}
