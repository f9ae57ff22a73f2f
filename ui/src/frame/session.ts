import type { RefObject } from "react";
import type { Manifest } from "../lib/records";

/** The open workspace: its path and the latest manifest the frame holds for it. */
export interface Session {
  path: string;
  manifest: Manifest;
}

/** The workspace that handlers read when they run, not when they were made; null before one opens. */
export type SessionRef = RefObject<Session | null>;
