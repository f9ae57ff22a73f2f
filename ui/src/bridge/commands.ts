// One client function per core command. Each sends the command's argument keys in the order the core
// decodes them and settles with the decoded reply or the core's error text, unchanged. None of them
// catches, retries, queues or times out a call.

import type { PageText } from "../content/pageFile";
import { invoke } from "./host";
import type {
  BackupList,
  CloudAccount,
  ExportFile,
  IndexedPage,
  IndexState,
  Manifest,
  MdTreeEntry,
  SearchHit,
} from "../lib/records";

// The core's replies are trusted to have the shape of their record: it writes them with its own writers.
async function command<T>(name: string, args: object = {}): Promise<T> {
  return (await invoke(name, args)) as T;
}

export function openWorkspace(path: string): Promise<Manifest> {
  return command("open_workspace", { path });
}

export function saveManifest(path: string, manifest: Manifest): Promise<null> {
  return command("save_manifest", { path, manifest });
}

/** The page file's text; "" when the page has no file yet. */
export function readPage(path: string, id: string): Promise<string> {
  return command("read_page", { path, id });
}

/** Writes a page's file and its index inputs: the one save every page goes through. */
export function savePage(path: string, id: string, page: PageText): Promise<null> {
  const { content, title, text, links } = page;
  return command("save_page", { path, id, content, title, text, links });
}

export function deletePage(path: string, id: string): Promise<null> {
  return command("delete_page", { path, id });
}

export function searchPages(path: string, query: string): Promise<SearchHit[]> {
  return command("search_pages", { path, query });
}

export function fetchBacklinks(path: string, id: string): Promise<SearchHit[]> {
  return command("backlinks", { path, id });
}

export function indexState(path: string): Promise<IndexState> {
  return command("index_state", { path });
}

/** Replaces the whole index by these pages' index inputs; the index then holds every page file. */
export function rebuildIndex(path: string, pages: IndexedPage[]): Promise<null> {
  return command("rebuild_index", { path, pages });
}

/** Copies the image at src into the workspace at dest; answers the stored path relative to the workspace. */
export function importCover(path: string, dest: string, src: string): Promise<string> {
  return command("import_cover", { path, dest, src });
}

/** A file of the workspace as a data URL. */
export function readAsset(path: string, rel: string): Promise<string> {
  return command("read_asset", { path, rel });
}

export function exportWorkspace(path: string, dest: string): Promise<null> {
  return command("export_workspace", { path, dest });
}

/** Unpacks a workspace archive into a new folder under parent; answers that folder's path. */
export function importWorkspace(zipPath: string, parent: string): Promise<string> {
  return command("import_workspace", { zipPath, parent });
}

export function readTextFile(path: string): Promise<string> {
  return command("read_text_file", { path });
}

/** The file's bytes, sent by the host without JSON around them. */
export async function readBinaryFile(path: string): Promise<ArrayBuffer> {
  const reply = await invoke("read_binary_file", { path });
  if (!(reply instanceof ArrayBuffer)) throw "the host answered read_binary_file without bytes";
  return reply;
}

export function writeTextFile(dest: string, content: string): Promise<null> {
  return command("write_text_file", { dest, content });
}

export function exportTree(dir: string, files: ExportFile[]): Promise<null> {
  return command("export_tree", { dir, files });
}

export function readMdTree(dir: string): Promise<MdTreeEntry[]> {
  return command("read_md_tree", { dir });
}

/** Settles once the sign-in in the user's browser has completed or failed. */
export function cloudLogin(): Promise<CloudAccount> {
  return command("cloud_login");
}

export function cloudLogout(): Promise<null> {
  return command("cloud_logout");
}

/** The signed-in account, or null when nobody is signed in. */
export function cloudAccount(): Promise<CloudAccount | null> {
  return command("cloud_account");
}

export function cloudListBackups(): Promise<BackupList> {
  return command("cloud_list_backups");
}

/** Answers the new backup's blob name. */
export function cloudBackup(path: string): Promise<string> {
  return command("cloud_backup", { path });
}

/** Restores a backup into a new folder under parent; answers that folder's path. */
export function cloudRestore(blobName: string, parent: string): Promise<string> {
  return command("cloud_restore", { blobName, parent });
}

export function cloudDeleteBackup(blobName: string): Promise<null> {
  return command("cloud_delete_backup", { blobName });
}
