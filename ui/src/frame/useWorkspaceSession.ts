import { useCallback, useEffect, useRef, useState } from "react";
import { indexState, openWorkspace, saveManifest } from "../bridge/commands";
import { openDialog } from "../bridge/host";
import type { Manifest } from "../lib/records";
import {
  forgetWorkspace,
  loadLastWorkspace,
  loadRecentWorkspaces,
  loadWorkspaceState,
  rememberWorkspace,
  saveLastWorkspace,
  type RecentWorkspace,
  type WorkspaceState,
} from "../lib/workspaceStorage";
import { translateCurrent } from "../i18n";
import { useLatest } from "../hooks/useLatest";
import { useStableObject } from "../hooks/useStableObject";
import { openFailureText } from "./openFailure";
import type { Session, SessionRef } from "./session";

export interface WorkspaceSessionOptions {
  showError: (reason: unknown) => void;
  dismissError: () => void;
  saveEditorNow: () => void;
  /** Takes over the opened workspace's view state; runs in the same render as the new path and manifest. */
  onOpened: (manifest: Manifest, view: WorkspaceState) => void;
}

export interface WorkspaceSession {
  session: SessionRef;
  workspacePath: string | null;
  manifest: Manifest | null;
  /** Why the open workspace can only be read, or null: its pages then open to be read and nothing is written. */
  readOnly: string | null;
  workspaces: RecentWorkspace[];
  /** Makes a manifest the workspace's own; the tree on screen follows when it is the open workspace. */
  commitManifest: (target: Session, next: Manifest) => void;
  /** Commits and saves a manifest; false when the save failed (its text is in the error bar). */
  writeManifest: (target: Session, next: Manifest) => Promise<boolean>;
  openWorkspaceAt: (path: string) => Promise<void>;
  chooseWorkspace: () => Promise<void>;
  switchWorkspace: (path: string) => Promise<void>;
  forgetRecentWorkspace: (path: string) => void;
}

/** The open workspace: opening one (at start, chosen, switched to), its manifest and the recent list. */
export function useWorkspaceSession(options: WorkspaceSessionOptions): WorkspaceSession {
  const [workspacePath, setWorkspacePath] = useState<string | null>(null);
  const [manifest, setManifest] = useState<Manifest | null>(null);
  const [readOnly, setReadOnly] = useState<string | null>(null);
  const [workspaces, setWorkspaces] = useState(loadRecentWorkspaces);
  const session = useRef<Session | null>(null);
  const latest = useLatest(options);

  const commitManifest = useCallback((target: Session, next: Manifest) => {
    target.manifest = next;
    if (session.current === target) setManifest(next);
  }, []);

  const writeManifest = useCallback(
    async (target: Session, next: Manifest): Promise<boolean> => {
      commitManifest(target, next);
      try {
        await saveManifest(target.path, next);
        return true;
      } catch (reason) {
        latest.current.showError(reason);
        return false;
      }
    },
    [commitManifest, latest],
  );

  // The changes after the answer are made together, so the new workspace's view state is never written
  // with the old workspace's open page or collapsed set.
  const openWorkspaceAt = useCallback(
    async (path: string) => {
      latest.current.saveEditorNow();
      let opened: Manifest;
      try {
        opened = await openWorkspace(path);
      } catch (reason) {
        latest.current.showError(openFailureText(path, reason));
        return;
      }
      // The index state says whether the workspace can only be read, before any of its pages shows.
      const index = await indexState(path).catch(() => null);
      const readOnlyReason = index?.readOnly ?? null;
      session.current = { path, manifest: opened, readOnly: readOnlyReason, openingIndex: index };
      setWorkspacePath(path);
      setManifest(opened);
      setReadOnly(readOnlyReason);
      latest.current.dismissError();
      rememberWorkspace(path);
      setWorkspaces(loadRecentWorkspaces());
      latest.current.onOpened(opened, loadWorkspaceState(path));
    },
    [latest],
  );

  const chooseWorkspace = useCallback(async () => {
    const chosen = await openDialog({
      directory: true,
      multiple: false,
      title: translateCurrent("app.dlgChooseWorkspace"),
    });
    if (typeof chosen !== "string") return;
    saveLastWorkspace(chosen);
    await openWorkspaceAt(chosen);
  }, [openWorkspaceAt]);

  const switchWorkspace = useCallback(
    async (path: string) => {
      if (path === session.current?.path) return;
      saveLastWorkspace(path);
      await openWorkspaceAt(path);
    },
    [openWorkspaceAt],
  );

  const forgetRecentWorkspace = useCallback((path: string) => {
    forgetWorkspace(path);
    setWorkspaces(loadRecentWorkspaces());
  }, []);

  useEffect(() => {
    const last = loadLastWorkspace();
    if (last !== null) void openWorkspaceAt(last);
  }, [openWorkspaceAt]);

  return useStableObject({
    session,
    workspacePath,
    manifest,
    readOnly,
    workspaces,
    commitManifest,
    writeManifest,
    openWorkspaceAt,
    chooseWorkspace,
    switchWorkspace,
    forgetRecentWorkspace,
  });
}
