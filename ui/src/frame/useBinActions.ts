import { useCallback, useMemo } from "react";
import { deletePage } from "../bridge/commands";
import { collectPageIds } from "../lib/pageTree";
import type { TrashEntry } from "../lib/records";
import { withEntryRestored, withoutEntries } from "../lib/binRules";
import { useLatest } from "../hooks/useLatest";
import type { Session } from "./session";
import type { TreeContext } from "./treeContext";

export interface BinActions {
  restoreFromBin: (id: string) => Promise<void>;
  deleteForever: (id: string) => Promise<void>;
  emptyBin: () => Promise<void>;
}

/** Restoring bin entries and deleting them for good. */
export function useBinActions(context: TreeContext): BinActions {
  const latest = useLatest(context);

  const restoreFromBin = useCallback(
    async (id: string) => {
      const { workspace, tree } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const restored = withEntryRestored(target.manifest, id);
      if (restored === null) return;
      if (restored.entry.parentId !== null) tree.expandNode(restored.entry.parentId);
      await workspace.writeManifest(target, restored.manifest);
    },
    [latest],
  );

  // The entries leave the bin of the manifest as it is after the deletions, which may have changed meanwhile.
  const deleteEntries = useCallback(
    async (target: Session, entries: TrashEntry[]) => {
      for (const entry of entries) {
        for (const pageId of collectPageIds(entry.node)) {
          try {
            await deletePage(target.path, pageId);
          } catch {
            // A page file that cannot be removed is skipped; the entry still leaves the bin.
          }
        }
      }
      await latest.current.workspace.writeManifest(target, withoutEntries(target.manifest, entries));
    },
    [latest],
  );

  const deleteForever = useCallback(
    async (id: string) => {
      const target = latest.current.workspace.session.current;
      if (target === null) return;
      const entry = (target.manifest.trash ?? []).find((candidate) => candidate.node.id === id);
      if (entry === undefined) return;
      await deleteEntries(target, [entry]);
    },
    [deleteEntries, latest],
  );

  const emptyBin = useCallback(async () => {
    const target = latest.current.workspace.session.current;
    if (target === null) return;
    const entries = target.manifest.trash ?? [];
    if (entries.length === 0) return;
    await deleteEntries(target, [...entries]);
  }, [deleteEntries, latest]);

  return useMemo(() => ({ restoreFromBin, deleteForever, emptyBin }), [restoreFromBin, deleteForever, emptyBin]);
}
