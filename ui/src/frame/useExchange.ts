import { useMemo } from "react";
import {
  exportTree,
  exportWorkspace,
  importWorkspace,
  readMdTree,
  readPage,
  savePage,
  writeTextFile,
} from "../lib/commands";
import { openDialog, saveDialog, type DialogFilter } from "../lib/host";
import { appendNode } from "../lib/pageTree";
import type { PageNode } from "../lib/records";
import type { MdExportLayout, MdImportMapping, MdSplitLevel, Settings } from "../lib/appSettings";
import { collectPageLinks, indexText } from "../lib/indexInputs";
import { saveLastWorkspace } from "../lib/workspaceStorage";
import { translateCurrent } from "../i18n";
import type { PageBlock } from "../editor/pageContent";
import { buildFolderImportTree, buildImportTree, stripDocExtension, type PageSave } from "../convert/importTree";
import { buildCombinedMarkdown, buildExportFiles, safeFileName } from "../convert/exportTree";
import { blocksToMarkdown } from "../convert/markdown";
import { documentKind, documentToBlocks, readDocument, type DocumentData } from "../convert/documents";
import { documentFilters, fileOnDisk } from "../editor/documentFiles";
import { useLatest } from "../hooks/useLatest";
import type { FrameExchange } from "./exchange";
import type { FrameDialogs } from "./useFrameDialogs";
import type { TreeContext } from "./treeContext";
import type { WorkspaceSession } from "./useWorkspaceSession";

/** What an import brings: Markdown text, or the bytes of a Word or PDF file. */
export interface ExchangeContext extends TreeContext {
  workspace: TreeContext["workspace"] & Pick<WorkspaceSession, "openWorkspaceAt">;
  settings: Pick<Settings, "mdImportMapping" | "mdSplitLevel" | "mdExportLayout">;
  askMarkdownOptions: FrameDialogs["askMarkdownOptions"];
}

/** The frame's imports and exports, with the node export the menus and the editor call. */
export interface Exchange extends Required<FrameExchange> {
  exportNode: (node: PageNode) => Promise<void>;
}

const IMPORTED_TITLE = "Imported";

/** The fallback title of a file chosen in a dialog: its name without the document extension. */
export function importTitleFromPath(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? "";
  return stripDocExtension(name === "" ? IMPORTED_TITLE : name);
}

/** The name an exported workspace archive is offered under: the folder's own name. */
export function workspaceArchiveName(path: string): string {
  const name = path
    .split(/[\\/]/)
    .filter((part) => part !== "")
    .pop();
  return `${name ?? "workspace"}.zip`;
}

/** A page file's blocks for an export: a blank or unreadable text is an empty page. */
export function pageBlocksFromText(text: string): PageBlock[] {
  if (text.trim() === "") return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as PageBlock[]) : [];
  } catch {
    return [];
  }
}

const markdownFilter = (): DialogFilter[] => [{ name: translateCurrent("app.filterMarkdown"), extensions: ["md"] }];
const zipFilter = (): DialogFilter[] => [{ name: translateCurrent("app.filterZip"), extensions: ["zip"] }];

/**
 * Imports of files and folders into the tree, exports of pages and subtrees as Markdown, and the whole
 * workspace as a zip archive. Each operation takes the open workspace when it starts; failures go to the
 * error bar, cancelled dialogs end it silently.
 */
export function useExchange(context: ExchangeContext): Exchange {
  const latest = useLatest(context);

  return useMemo(() => {
    const showError = (reason: unknown) => latest.current.showError(reason);

    // Appends the roots, shows them, then saves their pages in order; the first root opens when it is a page.
    const insertImportedNodes = async (roots: PageNode[], saves: PageSave[], parentId: string | null) => {
      if (roots.length === 0) return;
      const { workspace, tree, saves: queue, page } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const pages = roots.reduce((forest, root) => appendNode(forest, root, parentId), target.manifest.pages);
      if (parentId !== null) tree.expandNode(parentId);
      if (!(await workspace.writeManifest(target, { ...target.manifest, pages }))) return;
      for (const save of saves) {
        const title = save.title === "" ? translateCurrent("app.untitled") : save.title;
        const content = JSON.stringify(save.blocks);
        await queue.enqueueSave(target.path, save.id, () =>
          savePage(target.path, save.id, content, title, indexText(save.blocks), collectPageLinks(save.blocks)).then(
            () => undefined,
          ),
        );
      }
      if (roots[0].kind === "page" && workspace.session.current === target) await page.openPage(roots[0].id);
    };

    const importDocument = async (source: DocumentData, title: string, parentId: string | null) => {
      const { workspace, settings, askMarkdownOptions } = latest.current;
      if (workspace.session.current === null) return;
      let mapping: MdImportMapping = settings.mdImportMapping;
      let level: MdSplitLevel = settings.mdSplitLevel;
      if (mapping === "ask") {
        const answer = await askMarkdownOptions("import", translateCurrent("app.mdImportTitle", { title }));
        if (answer === null || typeof answer === "string") return;
        ({ mapping, level } = answer);
      }
      try {
        const blocks = await documentToBlocks(source);
        const { roots, saves } = buildImportTree(blocks, title, mapping, level);
        await insertImportedNodes(roots, saves, parentId);
      } catch (reason) {
        showError(reason);
      }
    };

    const importMarkdownText = (text: string, title: string, parentId: string | null) =>
      importDocument({ kind: "markdown", text }, title, parentId);
    const importDocxBytes = (bytes: ArrayBuffer, title: string, parentId: string | null) =>
      importDocument({ kind: "docx", bytes }, title, parentId);
    const importPdfBytes = (bytes: ArrayBuffer, title: string, parentId: string | null) =>
      importDocument({ kind: "pdf", bytes }, title, parentId);

    const importFileFromDialog = async () => {
      if (latest.current.workspace.session.current === null) return;
      const path = await openDialog({
        title: translateCurrent("app.dlgImportFile"),
        multiple: false,
        filters: documentFilters(),
      });
      if (typeof path !== "string") return;
      const title = importTitleFromPath(path);
      let source: DocumentData;
      try {
        source = await readDocument(documentKind(path), fileOnDisk(path));
      } catch (reason) {
        showError(reason);
        return;
      }
      await importDocument(source, title, null);
    };

    const importFolderFromDialog = async () => {
      if (latest.current.workspace.session.current === null) return;
      const folder = await openDialog({
        title: translateCurrent("app.dlgImportFolder"),
        directory: true,
        multiple: false,
      });
      if (typeof folder !== "string") return;
      try {
        const { roots, saves } = await buildFolderImportTree(await readMdTree(folder));
        await insertImportedNodes(roots, saves, null);
      } catch (reason) {
        showError(reason);
      }
    };

    const readPageBlocks = async (id: string): Promise<PageBlock[]> => {
      const target = latest.current.workspace.session.current;
      if (target === null) return [];
      return pageBlocksFromText(await readPage(target.path, id));
    };

    const saveMarkdownAs = async (title: string, markdown: () => Promise<string>) => {
      const chosen = await saveDialog({ defaultPath: `${safeFileName(title)}.md`, filters: markdownFilter() });
      if (typeof chosen !== "string") return;
      await writeTextFile(chosen, await markdown());
    };

    const exportNode = async (node: PageNode) => {
      const { workspace, settings, askMarkdownOptions, saves } = latest.current;
      if (workspace.session.current === null) return;
      // The open page's pending change is written first, so the export reads what is on screen.
      saves.saveEditorNow();
      try {
        if (node.kind === "page" && node.children.length === 0) {
          await saveMarkdownAs(node.title, async () => blocksToMarkdown(await readPageBlocks(node.id)));
          return;
        }
        let layout: MdExportLayout = settings.mdExportLayout;
        if (layout === "ask") {
          const title = node.title === "" ? translateCurrent("app.untitled") : node.title;
          const answer = await askMarkdownOptions("export", translateCurrent("app.mdExportTitle", { title }));
          if (typeof answer !== "string") return;
          layout = answer as MdExportLayout;
        }
        if (layout === "combined") {
          await saveMarkdownAs(node.title, () => buildCombinedMarkdown(node, readPageBlocks));
          return;
        }
        const folder = await openDialog({
          title: translateCurrent("app.dlgExportFolder"),
          directory: true,
          multiple: false,
        });
        if (typeof folder !== "string") return;
        await exportTree(folder, await buildExportFiles(node, readPageBlocks));
      } catch (reason) {
        showError(reason);
      }
    };

    const exportWorkspaceToZip = async () => {
      const target = latest.current.workspace.session.current;
      if (target === null) return;
      latest.current.saves.saveEditorNow();
      const chosen = await saveDialog({
        title: translateCurrent("app.dlgExportWorkspace"),
        defaultPath: workspaceArchiveName(target.path),
        filters: zipFilter(),
      });
      if (typeof chosen !== "string") return;
      try {
        await exportWorkspace(target.path, chosen);
      } catch (reason) {
        showError(reason);
      }
    };

    const importWorkspaceFromZip = async () => {
      const archive = await openDialog({
        title: translateCurrent("app.dlgChooseWorkspaceZip"),
        multiple: false,
        filters: zipFilter(),
      });
      if (typeof archive !== "string") return;
      const parent = await openDialog({
        title: translateCurrent("app.dlgImportWorkspaceDest"),
        directory: true,
        multiple: false,
      });
      if (typeof parent !== "string") return;
      let path: string;
      try {
        path = await importWorkspace(archive, parent);
      } catch (reason) {
        showError(reason);
        return;
      }
      saveLastWorkspace(path);
      await latest.current.workspace.openWorkspaceAt(path);
    };

    return {
      onImportFile: () => void importFileFromDialog(),
      onImportFolder: () => void importFolderFromDialog(),
      onImportMarkdown: importMarkdownText,
      onImportDocx: importDocxBytes,
      onImportPdf: importPdfBytes,
      onImportWorkspace: () => void importWorkspaceFromZip(),
      onExportWorkspace: () => void exportWorkspaceToZip(),
      exportNode,
    };
  }, [latest]);
}
