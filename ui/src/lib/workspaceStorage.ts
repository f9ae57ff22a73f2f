// The small records the web UI keeps in the web view's local storage: the last workspace, the list of
// recent workspaces and each workspace's view state. Reads tolerate a missing key, text that is not
// JSON and values of the wrong shape; writes ignore a full or refused storage.

import { isRecord } from "./json";

/** The path of the workspace to open at start, stored as plain text. */
export const LAST_WORKSPACE_KEY = "lv2:workspace";
export const RECENTS_KEY = "lv2:workspaces";
/** Followed by the workspace path exactly as the web UI received it. */
export const WS_STATE_PREFIX = "lv2:ws:";

/** Followed by a page id: the ids of that page's code blocks that show line numbers. */
export const LINE_NUMBERS_PREFIX = "lv2:lnums:";

const MAX_RECENTS = 20;

export interface WorkspaceState {
  selectedId: string | null;
  collapsed: string[];
}

export interface RecentWorkspace {
  path: string;
  name: string;
  lastOpened: number;
}

function readJson(key: string): unknown {
  const text = window.localStorage.getItem(key);
  return text === null ? undefined : JSON.parse(text);
}

function writeJson(key: string, value: unknown): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // A full or refused storage loses the record; the app goes on with what it holds in memory.
  }
}

/** The workspace to open at start, or null when none is stored (or storage cannot be read). */
export function loadLastWorkspace(): string | null {
  try {
    const path = window.localStorage.getItem(LAST_WORKSPACE_KEY);
    return path === null || path === "" ? null : path;
  } catch {
    return null;
  }
}

/** Remembers the workspace to open at the next start, before it has opened: a failing folder is tried again. */
export function saveLastWorkspace(path: string): void {
  try {
    window.localStorage.setItem(LAST_WORKSPACE_KEY, path);
  } catch {
    // A full or refused storage only loses the reopening at the next start.
  }
}

export function loadWorkspaceState(path: string): WorkspaceState {
  try {
    const stored = readJson(WS_STATE_PREFIX + path);
    if (!isRecord(stored)) return { selectedId: null, collapsed: [] };
    const selectedId = typeof stored.selectedId === "string" ? stored.selectedId : null;
    const collapsed = Array.isArray(stored.collapsed)
      ? stored.collapsed.filter((id): id is string => typeof id === "string")
      : [];
    return { selectedId, collapsed };
  } catch {
    return { selectedId: null, collapsed: [] };
  }
}

export function saveWorkspaceState(path: string, state: WorkspaceState): void {
  writeJson(WS_STATE_PREFIX + path, state);
}

/** The code blocks of a page that show line numbers; a missing or unreadable record is an empty list. */
export function loadLineNumbers(pageId: string): string[] {
  try {
    const stored = readJson(LINE_NUMBERS_PREFIX + pageId);
    return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

export function saveLineNumbers(pageId: string, ids: string[]): void {
  writeJson(LINE_NUMBERS_PREFIX + pageId, ids);
}

/** The recent workspaces, newest first; entries without a text path are dropped. */
export function loadRecentWorkspaces(): RecentWorkspace[] {
  try {
    const stored = readJson(RECENTS_KEY);
    if (!Array.isArray(stored)) return [];
    const entries: RecentWorkspace[] = [];
    for (const entry of stored) {
      if (!isRecord(entry) || typeof entry.path !== "string") continue;
      entries.push({
        path: entry.path,
        name: typeof entry.name === "string" ? entry.name : baseName(entry.path),
        lastOpened: typeof entry.lastOpened === "number" && Number.isFinite(entry.lastOpened) ? entry.lastOpened : 0,
      });
    }
    // Array.prototype.sort is stable: entries with equal times keep their stored order.
    return entries.sort((a, b) => b.lastOpened - a.lastOpened);
  } catch {
    return [];
  }
}

export function saveRecentWorkspaces(list: RecentWorkspace[]): void {
  writeJson(RECENTS_KEY, list);
}

/** Puts the workspace first with the current time, without duplicates by path, keeping at most 20. */
export function rememberWorkspace(path: string): void {
  const others = loadRecentWorkspaces().filter((entry) => entry.path !== path);
  const entry: RecentWorkspace = { path, name: baseName(path), lastOpened: Date.now() };
  saveRecentWorkspaces([entry, ...others].slice(0, MAX_RECENTS));
}

/** Drops the workspace from the recent list; the folder and its view state are left alone. */
export function forgetWorkspace(path: string): void {
  saveRecentWorkspaces(loadRecentWorkspaces().filter((entry) => entry.path !== path));
}

/** The last non-empty component of the path split at "\" and "/"; the path itself when it has none. */
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/).filter((part) => part !== "");
  return parts.length > 0 ? parts[parts.length - 1] : path;
}
