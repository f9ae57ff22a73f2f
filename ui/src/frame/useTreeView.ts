import { useCallback, useEffect, useMemo, useState } from "react";
import { saveWorkspaceState } from "../lib/workspaceStorage";

const AUTO_RENAME_RESET_MS = 50;

export interface TreeView {
  /** Ids of collapsed nodes; absent ones are expanded. */
  collapsed: ReadonlySet<string>;
  setCollapsed: (ids: Iterable<string>) => void;
  /** Adds the id to the collapsed set, or removes it when present. */
  toggleCollapsed: (id: string) => void;
  /** Removes the id from the collapsed set. */
  expandNode: (id: string) => void;
  /** A node whose inline rename the sidebar starts; back to null shortly after, so the same node can start again. */
  autoRenameId: string | null;
  startAutoRename: (id: string) => void;
}

/** The tree's view state: which nodes are collapsed, and which one starts its inline rename. */
export function useTreeView(): TreeView {
  const [collapsed, setCollapsedSet] = useState<ReadonlySet<string>>(() => new Set());
  const [autoRenameId, setAutoRenameId] = useState<string | null>(null);

  const setCollapsed = useCallback((ids: Iterable<string>) => setCollapsedSet(new Set(ids)), []);

  const toggleCollapsed = useCallback((id: string) => {
    setCollapsedSet((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  const expandNode = useCallback((id: string) => {
    setCollapsedSet((current) => {
      if (!current.has(id)) return current;
      const next = new Set(current);
      next.delete(id);
      return next;
    });
  }, []);

  const startAutoRename = useCallback((id: string) => {
    setAutoRenameId(id);
    setTimeout(() => setAutoRenameId(null), AUTO_RENAME_RESET_MS);
  }, []);

  return useMemo(
    () => ({ collapsed, setCollapsed, toggleCollapsed, expandNode, autoRenameId, startAutoRename }),
    [collapsed, setCollapsed, toggleCollapsed, expandNode, autoRenameId, startAutoRename],
  );
}

/** Writes the open workspace's view state whenever its open page or its collapsed set changes. */
export function useViewStateRecord(
  workspacePath: string | null,
  selectedId: string | null,
  collapsed: ReadonlySet<string>,
): void {
  useEffect(() => {
    if (workspacePath !== null) saveWorkspaceState(workspacePath, { selectedId, collapsed: [...collapsed] });
  }, [workspacePath, selectedId, collapsed]);
}
