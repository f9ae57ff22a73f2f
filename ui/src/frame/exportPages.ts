// Exports of a page or a subtree as Markdown: one file, one combined file, or a folder tree. Failures go to
// the error bar; a cancelled dialog ends the export silently.

import { buildCombinedMarkdown, buildExportFiles, safeFileName } from "../convert/exportTree";
import { blocksToMarkdown } from "../convert/markdownConversions";
import { type PageBlock, pageBlocksOrEmpty } from "../content/pageFile";
import { translateCurrent } from "../i18n";
import type { MdExportLayout } from "../lib/appSettings";
import { exportTree, readPage, writeTextFile } from "../bridge/commands";
import { type DialogFilter, openDialog, saveDialog } from "../bridge/host";
import type { PageNode } from "../lib/records";
import type { ExchangeContext } from "./exchange";
import type { SessionRef } from "./session";

/** A page's blocks as the export tree builders read them, from the workspace open when they ask. */
async function readPageBlocks(session: SessionRef, id: string): Promise<PageBlock[]> {
  const target = session.current;
  if (target === null) return [];
  return pageBlocksOrEmpty(await readPage(target.path, id));
}

const markdownFilter = (): DialogFilter[] => [{ name: translateCurrent("app.filterMarkdown"), extensions: ["md"] }];

async function saveMarkdownAs(title: string, markdown: () => Promise<string>): Promise<void> {
  const chosen = await saveDialog({ defaultPath: `${safeFileName(title)}.md`, filters: markdownFilter() });
  if (typeof chosen !== "string") return;
  await writeTextFile(chosen, await markdown());
}

/** Exports a node: a page without children as one file, anything else in the layout the settings or the dialog say. */
export async function exportNode(context: ExchangeContext, node: PageNode): Promise<void> {
  const { workspace, settings, askMarkdownOptions, saves } = context;
  if (workspace.session.current === null) return;
  // The open page's pending change is written first, so the export reads what is on screen.
  saves.saveEditorNow();
  const readBlocks = (id: string) => readPageBlocks(workspace.session, id);
  try {
    if (node.kind === "page" && node.children.length === 0) {
      await saveMarkdownAs(node.title, async () => blocksToMarkdown(await readBlocks(node.id)));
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
      await saveMarkdownAs(node.title, () => buildCombinedMarkdown(node, readBlocks));
      return;
    }
    const folder = await openDialog({
      title: translateCurrent("app.dlgExportFolder"),
      directory: true,
      multiple: false,
    });
    if (typeof folder !== "string") return;
    await exportTree(folder, await buildExportFiles(node, readBlocks));
  } catch (reason) {
    context.showError(reason);
  }
}
