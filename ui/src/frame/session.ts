import type { RefObject } from "react";
import type { IndexState, Manifest } from "../lib/records";

/** The open workspace: its path and the latest manifest the frame holds for it. */
export interface Session {
  path: string;
  manifest: Manifest;
  /** Why the workspace can only be read (the system's message), or null when it can be written. */
  readOnly: string | null;
  /** What the core told of the index at opening, until the search index's first settling takes it. */
  openingIndex: IndexState | null;
}

/** The workspace that handlers read when they run, not when they were made; null before one opens. */
export type SessionRef = RefObject<Session | null>;

/**
 * The index state read when the workspace at `path` opened, once; later callers ask the core, which tells
 * an index set aside only once.
 */
export function takeOpeningIndex(session: SessionRef, path: string): IndexState | null {
  const current = session.current;
  if (current === null || current.path !== path) return null;
  const state = current.openingIndex;
  current.openingIndex = null;
  return state;
}
