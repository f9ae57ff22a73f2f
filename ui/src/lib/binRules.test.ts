import { describe, expect, it } from "vitest";
import { withEntryRestored, withNodeInBin, withoutEntries } from "./binRules";
import type { Manifest, PageNode, TrashEntry } from "./records";

const page = (id: string, children: PageNode[] = []): PageNode => ({ id, title: id, kind: "page", children });
const folder = (id: string, children: PageNode[] = []): PageNode => ({ id, title: id, kind: "folder", children });
const entry = (node: PageNode, parentId: string | null, index: number, deletedAt = 1): TrashEntry => ({
  node,
  parentId,
  index,
  deletedAt,
});
const ids = (nodes: PageNode[]): unknown =>
  nodes.map((node) => (node.children.length > 0 ? { [node.id]: ids(node.children) } : node.id));

describe("withNodeInBin", () => {
  it("moves the subtree to the front of the bin with its place and time", () => {
    const earlier = entry(page("old"), null, 0);
    const manifest: Manifest = {
      version: 1,
      pages: [page("a"), folder("f", [page("b"), page("c")])],
      trash: [earlier],
    };
    const moved = withNodeInBin(manifest, "c", 42)!;
    expect(ids(moved.manifest.pages)).toEqual(["a", { f: ["b"] }]);
    expect(moved.manifest.trash).toEqual([{ node: page("c"), parentId: "f", index: 1, deletedAt: 42 }, earlier]);
    expect(manifest.pages[1].children).toHaveLength(2);
  });

  it("an absent bin counts as empty and an unknown id changes nothing", () => {
    const manifest: Manifest = { version: 1, pages: [page("a")] };
    expect(withNodeInBin(manifest, "a", 7)!.manifest).toEqual({
      version: 1,
      pages: [],
      trash: [entry(page("a"), null, 0, 7)],
    });
    expect(withNodeInBin(manifest, "zz", 7)).toBeNull();
  });
});

describe("withEntryRestored", () => {
  const cases: { name: string; pages: PageNode[]; trash: TrashEntry[]; id: string; expected: unknown; left: number }[] =
    [
      {
        name: "back under its parent at its index",
        pages: [folder("f", [page("x"), page("y")])],
        trash: [entry(page("p"), "f", 1)],
        id: "p",
        expected: [{ f: ["x", "p", "y"] }],
        left: 0,
      },
      {
        name: "index beyond the parent's children appends",
        pages: [folder("f", [page("x"), page("y")])],
        trash: [entry(page("p"), "f", 5)],
        id: "p",
        expected: [{ f: ["x", "y", "p"] }],
        left: 0,
      },
      {
        name: "parent deleted for good: end of the top level",
        pages: [page("a"), page("b")],
        trash: [entry(page("p"), "gone", 0)],
        id: "p",
        expected: ["a", "b", "p"],
        left: 0,
      },
      {
        name: "parent still in the bin: end of the top level, the parent's entry stays",
        pages: [page("a")],
        trash: [entry(page("p"), "f", 0), entry(folder("f"), null, 1)],
        id: "p",
        expected: ["a", "p"],
        left: 1,
      },
      {
        name: "top-level entry back at its former index",
        pages: [page("a"), page("b")],
        trash: [entry(page("p"), null, 1)],
        id: "p",
        expected: ["a", "p", "b"],
        left: 0,
      },
    ];
  for (const c of cases) {
    it(c.name, () => {
      const restored = withEntryRestored({ version: 1, pages: c.pages, trash: c.trash }, c.id)!;
      expect(ids(restored.manifest.pages), c.name).toEqual(c.expected);
      expect(restored.manifest.trash?.length ?? 0, c.name).toBe(c.left);
      if (c.left === 0) expect("trash" in restored.manifest, c.name).toBe(false);
    });
  }

  it("an id not in the bin gives null", () => {
    expect(withEntryRestored({ version: 1, pages: [] }, "p")).toBeNull();
  });
});

describe("withoutEntries", () => {
  it("removes the deleted entries and keeps one added meanwhile", () => {
    const deleted = entry(page("d"), null, 0);
    const added = entry(page("n"), null, 0, 9);
    const manifest: Manifest = { version: 1, pages: [], trash: [added, deleted] };
    expect(withoutEntries(manifest, [deleted]).trash).toEqual([added]);
    expect("trash" in withoutEntries(manifest, [deleted, added])).toBe(false);
  });
});
