import { describe, expect, it } from "vitest";
import type { PageKind, PageNode } from "./records";
import {
  appendNode,
  collectPageIds,
  collectPages,
  countTags,
  findNode,
  insertNodeAt,
  locateNode,
  moveNode,
  nodesWithTag,
  patchNode,
  placeNode,
  removeNode,
  renameNode,
  type DropPosition,
} from "./pageTree";

function node(id: string, children: PageNode[] = [], kind: PageKind = "page", tags?: string[]): PageNode {
  return tags === undefined
    ? { id, title: id.toUpperCase(), kind, children }
    : { id, title: id.toUpperCase(), kind, tags, children };
}

function folder(id: string, children: PageNode[] = [], tags?: string[]): PageNode {
  return node(id, children, "folder", tags);
}

// A compact picture of a forest: ids, with children in brackets.
function shape(forest: readonly PageNode[]): string {
  return forest.map((n) => (n.children.length > 0 ? `${n.id}[${shape(n.children)}]` : n.id)).join(" ");
}

// f: a folder holding pages b and c (c holding d); then e at the top level.
function sample(): PageNode[] {
  return [folder("f", [node("b"), node("c", [node("d")])]), node("e")];
}

// Every call below must leave its input exactly as it was.
function frozen(forest: PageNode[]): { forest: PageNode[]; check: () => void } {
  const before = JSON.stringify(forest);
  return { forest, check: () => expect(JSON.stringify(forest)).toBe(before) };
}

describe("findNode and locateNode", () => {
  it("finds the first match in pre-order", () => {
    const twice: PageNode[] = [node("a", [{ ...node("x"), title: "inner" }]), { ...node("x"), title: "outer" }];
    expect(findNode(twice, "x")?.title).toBe("inner");
    expect(locateNode(twice, "x")).toEqual({ parentId: "a", index: 0 });
  });

  const locations: { id: string; expected: ReturnType<typeof locateNode> }[] = [
    { id: "f", expected: { parentId: null, index: 0 } },
    { id: "e", expected: { parentId: null, index: 1 } },
    { id: "c", expected: { parentId: "f", index: 1 } },
    { id: "d", expected: { parentId: "c", index: 0 } },
    { id: "zz", expected: null },
  ];
  it.each(locations)("locates $id", ({ id, expected }) => {
    expect(locateNode(sample(), id)).toEqual(expected);
  });

  it("gives null for an unknown id", () => {
    expect(findNode(sample(), "zz")).toBeNull();
  });
});

describe("building new forests", () => {
  const edits: { name: string; run: (forest: PageNode[]) => PageNode[] | null; expected: string | null }[] = [
    { name: "append at the top level", run: (f) => appendNode(f, node("n"), null), expected: "f[b c[d]] e n" },
    { name: "append into a page", run: (f) => appendNode(f, node("n"), "c"), expected: "f[b c[d n]] e" },
    {
      name: "append under an unknown parent keeps the node",
      run: (f) => appendNode(f, node("n"), "zz"),
      expected: "f[b c[d]] e n",
    },
    { name: "remove a subtree", run: (f) => removeNode(f, "c"), expected: "f[b] e" },
    { name: "remove an unknown id", run: (f) => removeNode(f, "zz"), expected: "f[b c[d]] e" },
    { name: "insert at an index", run: (f) => insertNodeAt(f, node("n"), "f", 1), expected: "f[b n c[d]] e" },
    { name: "insert past the end appends", run: (f) => insertNodeAt(f, node("n"), "f", 99), expected: "f[b c[d] n] e" },
    {
      name: "insert at a negative index goes first",
      run: (f) => insertNodeAt(f, node("n"), "f", -3),
      expected: "f[n b c[d]] e",
    },
    { name: "insert at the top level", run: (f) => insertNodeAt(f, node("n"), null, 1), expected: "f[b c[d]] n e" },
    { name: "insert under an unknown parent", run: (f) => insertNodeAt(f, node("n"), "zz", 0), expected: null },
    { name: "place before", run: (f) => placeNode(f, node("n"), "c", "before"), expected: "f[b n c[d]] e" },
    { name: "place after", run: (f) => placeNode(f, node("n"), "b", "after"), expected: "f[b n c[d]] e" },
    { name: "place inside", run: (f) => placeNode(f, node("n"), "d", "inside"), expected: "f[b c[d[n]]] e" },
    {
      name: "place with any other position counts as inside",
      run: (f) => placeNode(f, node("n"), "e", "sideways" as DropPosition),
      expected: "f[b c[d]] e[n]",
    },
    {
      name: "place at an unknown target keeps the node",
      run: (f) => placeNode(f, node("n"), "zz", "before"),
      expected: "f[b c[d]] e n",
    },
  ];

  it.each(edits)("$name", ({ run, expected }) => {
    const input = frozen(sample());
    const result = run(input.forest);
    expect(result === null ? null : shape(result)).toBe(expected);
    input.check();
  });

  it("removes every node with the id at any depth", () => {
    const forest = [node("x"), node("a", [node("x", [node("y")])])];
    expect(shape(removeNode(forest, "x"))).toBe("a");
  });

  it("appends under the first node with the parent id and does not descend below it", () => {
    const forest = [node("p", [node("p")])];
    expect(shape(appendNode(forest, node("n"), "p"))).toBe("p[p n]");
  });

  it("renames the node and leaves the rest shared", () => {
    const input = frozen(sample());
    const result = renameNode(input.forest, "d", "New");
    expect(findNode(result, "d")?.title).toBe("New");
    expect(result[1]).toBe(input.forest[1]);
    input.check();
  });

  it("patches fields and removes those given without a value", () => {
    const forest: PageNode[] = [
      { id: "a", title: "A", kind: "page", icon: "📄", cover: "assets/a.png", tags: ["x"], children: [] },
    ];
    const input = frozen(forest);
    const result = patchNode(input.forest, "a", { icon: "🌿", cover: undefined, tags: ["x", "y"] });
    expect(result[0]).toEqual({ id: "a", title: "A", kind: "page", icon: "🌿", tags: ["x", "y"], children: [] });
    expect("cover" in result[0]).toBe(false);
    expect(JSON.stringify(result[0])).toBe(
      '{"id":"a","title":"A","kind":"page","icon":"🌿","tags":["x","y"],"children":[]}',
    );
    input.check();
  });
});

describe("moveNode", () => {
  const unchanged: { name: string; dragged: string; target: string; position: DropPosition }[] = [
    { name: "a node onto itself", dragged: "c", target: "c", position: "inside" },
    { name: "an unknown dragged id", dragged: "zz", target: "e", position: "after" },
    { name: "a folder onto its own descendant", dragged: "f", target: "d", position: "inside" },
    { name: "a folder before its own child", dragged: "f", target: "b", position: "before" },
  ];

  it.each(unchanged)("returns the very same forest for $name", ({ dragged, target, position }) => {
    const forest = sample();
    expect(moveNode(forest, dragged, target, position)).toBe(forest);
  });

  const moves: { name: string; dragged: string; target: string; position: DropPosition; expected: string }[] = [
    {
      name: "inside a page makes it a child of that page",
      dragged: "e",
      target: "b",
      position: "inside",
      expected: "f[b[e] c[d]]",
    },
    {
      name: "a subtree before a top-level node",
      dragged: "c",
      target: "f",
      position: "before",
      expected: "c[d] f[b] e",
    },
    { name: "a child after its own parent", dragged: "d", target: "c", position: "after", expected: "f[b c d] e" },
    {
      name: "a node out of a folder to the end",
      dragged: "b",
      target: "e",
      position: "after",
      expected: "f[c[d]] e b",
    },
  ];

  it.each(moves)("moves $name", ({ dragged, target, position, expected }) => {
    const input = frozen(sample());
    const result = moveNode(input.forest, dragged, target, position);
    expect(result).not.toBe(input.forest);
    expect(shape(result)).toBe(expected);
    input.check();
  });
});

describe("collecting", () => {
  it("collects page ids through folders, outer first", () => {
    const tree = folder("f1", [node("p1", [folder("f2", [node("p2")])])]);
    expect(collectPageIds(tree)).toEqual(["p1", "p2"]);
  });

  it("collects nothing from an empty folder", () => {
    expect(collectPageIds(folder("f"))).toEqual([]);
  });

  it("starts with the node itself when it is a page", () => {
    expect(collectPageIds(node("c", [node("d")]))).toEqual(["c", "d"]);
  });

  it("collects the pages of a forest in pre-order", () => {
    expect(collectPages(sample()).map((n) => n.id)).toEqual(["b", "c", "d", "e"]);
  });

  it("finds nodes with a tag, folders included, case-sensitively", () => {
    const forest = [folder("f", [node("a", [], "page", ["Work"])], ["work"]), node("b", [], "page", ["work", "x"])];
    expect(nodesWithTag(forest, "work").map((n) => n.id)).toEqual(["f", "b"]);
    expect(nodesWithTag(forest, "Work").map((n) => n.id)).toEqual(["a"]);
  });
});

describe("countTags", () => {
  it("gives an empty list for a forest without tags", () => {
    expect(countTags(sample())).toEqual([]);
  });

  it("sorts in locale order, not code-point order", () => {
    const forest = [node("x", [], "page", ["b", "a", "B"])];
    expect(countTags(forest).map((t) => t.tag)).toEqual(["a", "b", "B"]);
  });

  it("counts every listing, folders and duplicates on one node included", () => {
    const forest = [folder("f", [node("a", [], "page", ["t", "t"])], ["t", "u"]), node("b", [], "page", ["u"])];
    expect(countTags(forest)).toEqual([
      { tag: "t", count: 3 },
      { tag: "u", count: 2 },
    ]);
  });
});
