// The whole workspace as a zip archive: exporting the open one, importing one as a new workspace folder.

import { translateCurrent } from "../i18n";
import { exportWorkspace, importWorkspace } from "../bridge/commands";
import { type DialogFilter, openDialog, saveDialog } from "../bridge/host";
import { saveLastWorkspace } from "../lib/workspaceStorage";
import type { ExchangeContext } from "./exchange";

/** The name an exported workspace archive is offered under: the folder's own name. */
export function workspaceArchiveName(path: string): string {
  const name = path
    .split(/[\\/]/)
    .filter((part) => part !== "")
    .pop();
  return `${name ?? "workspace"}.zip`;
}

const zipFilter = (): DialogFilter[] => [{ name: translateCurrent("app.filterZip"), extensions: ["zip"] }];

/** Writes the open workspace into an archive chosen in the save dialog. */
export async function exportWorkspaceToZip(context: ExchangeContext): Promise<void> {
  const target = context.workspace.session.current;
  if (target === null) return;
  context.saves.saveEditorNow();
  const chosen = await saveDialog({
    title: translateCurrent("app.dlgExportWorkspace"),
    defaultPath: workspaceArchiveName(target.path),
    filters: zipFilter(),
  });
  if (typeof chosen !== "string") return;
  try {
    await exportWorkspace(target.path, chosen);
  } catch (reason) {
    context.showError(reason);
  }
}

/** Unpacks a chosen archive into a new folder inside a chosen one and opens it; works without a workspace too. */
export async function importWorkspaceFromZip(context: ExchangeContext): Promise<void> {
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
    context.showError(reason);
    return;
  }
  saveLastWorkspace(path);
  await context.workspace.openWorkspaceAt(path);
}
