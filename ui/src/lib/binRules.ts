import { findNode, insertNodeAt, locateNode, removeNode } from "./pageTree";
import type { Manifest, TrashEntry } from "./records";

/** The manifest with a node and its subtree moved to the front of the bin, or null when it is not in the tree. */
export function withNodeInBin(
  manifest: Manifest,
  id: string,
  now: number,
): { manifest: Manifest; entry: TrashEntry } | null {
  const node = findNode(manifest.pages, id);
  const place = locateNode(manifest.pages, id);
  if (node === null || place === null) return null;
  const entry: TrashEntry = { node, parentId: place.parentId, index: place.index, deletedAt: now };
  return {
    manifest: { ...manifest, pages: removeNode(manifest.pages, id), trash: [entry, ...(manifest.trash ?? [])] },
    entry,
  };
}

function withoutTrash(manifest: Manifest, trash: TrashEntry[]): Manifest {
  const next: Manifest = { ...manifest, trash };
  if (trash.length === 0) delete next.trash;
  return next;
}

/**
 * The manifest with the first bin entry of the node put back under its former parent at its former index
 * (clamped); when that parent is gone from the tree, at the end of the top level. Null when no entry has it.
 */
export function withEntryRestored(manifest: Manifest, id: string): { manifest: Manifest; entry: TrashEntry } | null {
  const trash = manifest.trash ?? [];
  const at = trash.findIndex((entry) => entry.node.id === id);
  if (at < 0) return null;
  const entry = trash[at];
  const pages = insertNodeAt(manifest.pages, entry.node, entry.parentId, entry.index) ?? [
    ...manifest.pages,
    entry.node,
  ];
  return {
    manifest: withoutTrash(
      { ...manifest, pages },
      trash.filter((_, i) => i !== at),
    ),
    entry,
  };
}

/** The manifest without the given bin entries; entries added meanwhile stay. */
export function withoutEntries(manifest: Manifest, removed: readonly TrashEntry[]): Manifest {
  const gone = new Set(removed);
  return withoutTrash(
    manifest,
    (manifest.trash ?? []).filter((entry) => !gone.has(entry)),
  );
}
