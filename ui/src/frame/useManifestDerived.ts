import { useMemo } from "react";
import { collectPageIds, countTags, preOrder, type TagCount } from "../lib/pageTree";
import type { Manifest, PageNode, TrashEntry } from "../lib/records";
import type { EditorPage } from "../editor/Editor";

/** What a page link shows of its target page. */
export interface PageLinkTarget {
  title: string;
  icon?: string;
}

export interface ManifestDerived {
  /** The tree's pages (no folders) in pre-order. */
  pageList: EditorPage[];
  /** Every node of the tree by its id; bin nodes are not in it. */
  nodes: ReadonlyMap<string, PageNode>;
  /** A page of the tree by its id; null for folders, bin pages and unknown ids. Same function per manifest. */
  lookup: (id: string) => PageLinkTarget | null;
  tags: TagCount[];
  /** The tag texts in the order of `tags`. */
  tagNames: string[];
  /** The bin's entries, [] when the manifest has none. */
  trash: TrashEntry[];
  /** Ids of the pages in the bin, at any depth of its entries. */
  binPageIds: ReadonlySet<string>;
}

const EMPTY_PAGES: PageNode[] = [];
const EMPTY_TRASH: TrashEntry[] = [];

/** The frame's lists and maps of a manifest, made once per manifest: nothing that renders walks the tree. */
export function useManifestDerived(manifest: Manifest | null): ManifestDerived {
  const pages = manifest?.pages ?? EMPTY_PAGES;
  const trash = manifest?.trash ?? EMPTY_TRASH;

  const tree = useMemo(() => {
    const nodes = new Map<string, PageNode>();
    const pageList: EditorPage[] = [];
    const targets = new Map<string, PageLinkTarget>();
    for (const node of preOrder(pages)) {
      nodes.set(node.id, node);
      if (node.kind === "folder") continue;
      pageList.push({ id: node.id, title: node.title, icon: node.icon });
      targets.set(node.id, { title: node.title, icon: node.icon });
    }
    const lookup = (id: string) => targets.get(id) ?? null;
    return { nodes, pageList, lookup };
  }, [pages]);

  const tags = useMemo(() => countTags(pages), [pages]);
  const tagNames = useMemo(() => tags.map((entry) => entry.tag), [tags]);
  const binPageIds = useMemo(() => new Set(trash.flatMap((entry) => collectPageIds(entry.node))), [trash]);

  return useMemo(() => ({ ...tree, tags, tagNames, trash, binPageIds }), [tree, tags, tagNames, trash, binPageIds]);
}
