// Pure functions over the page forest (the manifest's "pages"). None changes its input: each builds a
// new forest, sharing the subtrees it did not touch, so the frame can replace its manifest whole. Where
// an id occurs more than once, the first node in pre-order (a node before its children, siblings in
// list order) is the one that counts.

import type { PageNode } from "./records";

/** Where a dragged node lands relative to its target row. */
export type DropPosition = "before" | "after" | "inside";

/** The fields of a node that patchNode may set; a field given as undefined is removed from the node. */
export type PageNodeFields = Partial<Omit<PageNode, "id" | "children">>;

export interface NodeLocation {
  parentId: string | null;
  index: number;
}

export interface TagCount {
  tag: string;
  count: number;
}

// Finds the sibling list that holds the first node with the id and rebuilds it with edit(list, index),
// copying only the nodes on the way down. Null when no node has the id.
function editAt(
  forest: readonly PageNode[],
  id: string,
  edit: (siblings: readonly PageNode[], index: number) => PageNode[],
): PageNode[] | null {
  for (let i = 0; i < forest.length; i++) {
    const node = forest[i];
    if (node.id === id) return edit(forest, i);
    const children = editAt(node.children, id, edit);
    if (children !== null) {
      const copy = forest.slice();
      copy[i] = { ...node, children };
      return copy;
    }
  }
  return null;
}

function replaceAt(siblings: readonly PageNode[], index: number, node: PageNode): PageNode[] {
  const copy = siblings.slice();
  copy[index] = node;
  return copy;
}

function insertInto(siblings: readonly PageNode[], index: number, node: PageNode): PageNode[] {
  const copy = siblings.slice();
  copy.splice(index, 0, node);
  return copy;
}

function editNode(forest: readonly PageNode[], id: string, edit: (node: PageNode) => PageNode): PageNode[] {
  return editAt(forest, id, (siblings, i) => replaceAt(siblings, i, edit(siblings[i]))) ?? forest.slice();
}

/** Every node of the forest, folders included, each before its children. */
export function* preOrder(forest: readonly PageNode[]): Generator<PageNode> {
  for (const node of forest) {
    yield node;
    yield* preOrder(node.children);
  }
}

export function findNode(forest: readonly PageNode[], id: string): PageNode | null {
  for (const node of preOrder(forest)) if (node.id === id) return node;
  return null;
}

/**
 * Appends the node at the end of the top level (null parent) or as the last child of the node with the
 * parent id. A parent id that no node has appends at the top level, so the node is never lost.
 */
export function appendNode(forest: readonly PageNode[], node: PageNode, parentId: string | null): PageNode[] {
  if (parentId !== null) {
    const placed = editAt(forest, parentId, (siblings, i) =>
      replaceAt(siblings, i, { ...siblings[i], children: [...siblings[i].children, node] }),
    );
    if (placed !== null) return placed;
  }
  return [...forest, node];
}

/** Removes every node with the id, at any depth, with its subtree. */
export function removeNode(forest: readonly PageNode[], id: string): PageNode[] {
  const kept: PageNode[] = [];
  for (const node of forest) {
    if (node.id === id) continue;
    const children = removeNode(node.children, id);
    const unchanged = children.length === node.children.length && children.every((c, i) => c === node.children[i]);
    kept.push(unchanged ? node : { ...node, children });
  }
  return kept;
}

export function renameNode(forest: readonly PageNode[], id: string, title: string): PageNode[] {
  return editNode(forest, id, (node) => ({ ...node, title }));
}

/** Copies the fields over the node's; a field present with the value undefined is removed from the node. */
export function patchNode(forest: readonly PageNode[], id: string, fields: PageNodeFields): PageNode[] {
  return editNode(forest, id, (node) => {
    const patched: Record<string, unknown> = { ...node };
    for (const [key, value] of Object.entries(fields)) {
      if (value === undefined) delete patched[key];
      else patched[key] = value;
    }
    return patched as unknown as PageNode;
  });
}

export function locateNode(forest: readonly PageNode[], id: string): NodeLocation | null {
  const search = (siblings: readonly PageNode[], parentId: string | null): NodeLocation | null => {
    for (let index = 0; index < siblings.length; index++) {
      const node = siblings[index];
      if (node.id === id) return { parentId, index };
      const inner = search(node.children, node.id);
      if (inner !== null) return inner;
    }
    return null;
  };
  return search(forest, null);
}

/**
 * Inserts the node at the index (clamped to 0 .. number of siblings) at the top level or among the
 * children of the node with the parent id. Null when no node has the parent id.
 */
export function insertNodeAt(
  forest: readonly PageNode[],
  node: PageNode,
  parentId: string | null,
  index: number,
): PageNode[] | null {
  const clamp = (length: number) => Math.min(Math.max(Math.trunc(index) || 0, 0), length);
  if (parentId === null) return insertInto(forest, clamp(forest.length), node);
  return editAt(forest, parentId, (siblings, i) => {
    const parent = siblings[i];
    return replaceAt(siblings, i, {
      ...parent,
      children: insertInto(parent.children, clamp(parent.children.length), node),
    });
  });
}

/** The ids of the pages (not folders) in the node's subtree, the node itself first, pre-order. */
export function collectPageIds(node: PageNode): string[] {
  return collectPages([node]).map((page) => page.id);
}

export function collectPages(forest: readonly PageNode[]): PageNode[] {
  return [...preOrder(forest)].filter((node) => node.kind !== "folder");
}

/** Every node, folders included, whose tags hold the tag (exact comparison), pre-order. */
export function nodesWithTag(forest: readonly PageNode[], tag: string): PageNode[] {
  return [...preOrder(forest)].filter((node) => node.tags?.includes(tag) ?? false);
}

/** Each tag with the number of times it is listed, sorted in the web view's locale order. */
export function countTags(forest: readonly PageNode[]): TagCount[] {
  const counts = new Map<string, number>();
  for (const node of preOrder(forest)) {
    for (const tag of node.tags ?? []) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  }
  return [...counts].map(([tag, count]) => ({ tag, count })).sort((a, b) => a.tag.localeCompare(b.tag));
}

/**
 * Places the node just before or after the target among its siblings, or as its last child for
 * "inside". A target that no node has appends the node at the top level, so it is never lost.
 */
export function placeNode(
  forest: readonly PageNode[],
  node: PageNode,
  targetId: string,
  position: DropPosition,
): PageNode[] {
  const placed = editAt(forest, targetId, (siblings, i) => {
    if (position === "before") return insertInto(siblings, i, node);
    if (position === "after") return insertInto(siblings, i + 1, node);
    // Every other position counts as "inside".
    return replaceAt(siblings, i, { ...siblings[i], children: [...siblings[i].children, node] });
  });
  return placed ?? [...forest, node];
}

/**
 * Moves the dragged node with its subtree to the target. Returns the very same forest when nothing is
 * to be done (the node onto itself, an unknown dragged id, a target inside the dragged subtree), so
 * callers can tell by identity that there is nothing to save.
 */
export function moveNode(forest: PageNode[], draggedId: string, targetId: string, position: DropPosition): PageNode[] {
  if (draggedId === targetId) return forest;
  const dragged = findNode(forest, draggedId);
  if (dragged === null) return forest;
  if (findNode(dragged.children, targetId) !== null) return forest;
  return placeNode(removeNode(forest, draggedId), dragged, targetId, position);
}
