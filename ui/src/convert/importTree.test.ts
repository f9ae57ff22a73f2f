import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { writePng, writeReport } from "../../test/samples/wordSamples";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";
import type { MdTreeEntry, PageNode } from "../lib/records";
import type { PageBlock } from "../content/blockShape";
import { buildFolderImportTree, treeEntryToBlocks } from "./folderImport";
import { buildImportTree, splitByHeading, stripDocExtension } from "./importTree";

const heading = (level: number, text: string): PageBlock => ({
  type: "heading",
  props: { level },
  content: [{ type: "text", text, styles: {} }],
});
const paragraph = (text: string): PageBlock => ({ type: "paragraph", content: [{ type: "text", text, styles: {} }] });

// The tree as titles only, to compare shapes without the random ids.
type Shape = { title: string; kind?: string; children?: Shape[] };
function shape(nodes: PageNode[]): Shape[] {
  return nodes.map((node) => ({
    title: node.title,
    ...(node.kind === "folder" ? { kind: "folder" } : {}),
    ...(node.children.length > 0 ? { children: shape(node.children) } : {}),
  }));
}

function idsInPreOrder(nodes: PageNode[]): string[] {
  return nodes.flatMap((node) => [node.id, ...idsInPreOrder(node.children)]);
}

describe("splitByHeading", () => {
  it("cuts at the level and again one level deeper inside each section", () => {
    const [a, text1, a1, text2, b] = [
      heading(1, "A"),
      paragraph("one"),
      heading(2, "A1"),
      paragraph("two"),
      heading(1, "B"),
    ];
    expect(splitByHeading([a, text1, a1, text2, b], 1)).toEqual({
      lead: [],
      sections: [
        { title: "A", blocks: [a, text1], children: [{ title: "A1", blocks: [a1, text2], children: [] }] },
        { title: "B", blocks: [b], children: [] },
      ],
    });
  });
  it("keeps a higher heading inside the section before it", () => {
    const [x, h1, y] = [heading(2, "X"), heading(1, "Top"), heading(2, "Y")];
    expect(splitByHeading([x, h1, y], 2).sections).toEqual([
      { title: "X", blocks: [x, h1], children: [] },
      { title: "Y", blocks: [y], children: [] },
    ]);
  });
  it("does not cut below level 3", () => {
    const blocks = [heading(3, "C"), heading(4, "D"), paragraph("x")];
    expect(splitByHeading(blocks, 3)).toEqual({ lead: [], sections: [{ title: "C", blocks, children: [] }] });
  });
  it("titles an empty heading Untitled and takes a heading without level as level 1", () => {
    const empty = { type: "heading", content: [] };
    expect(splitByHeading([empty], 1).sections).toEqual([{ title: "Untitled", blocks: [empty], children: [] }]);
  });
  it("does not look into children", () => {
    const nested = { type: "bulletListItem", content: [], children: [heading(1, "Inside")] };
    expect(splitByHeading([nested], 1)).toEqual({ lead: [nested], sections: [] });
  });
});

describe("buildImportTree", () => {
  const cases: {
    name: string;
    blocks: PageBlock[];
    mapping: MdImportMapping;
    level: MdSplitLevel;
    tree: Shape[];
    saves: string[];
  }[] = [
    {
      name: "split at 1 gives a root per H1 with H2 children",
      blocks: [heading(1, "A"), paragraph("p"), heading(2, "A1"), paragraph("q"), heading(1, "B")],
      mapping: "split",
      level: 1,
      tree: [{ title: "A", children: [{ title: "A1" }] }, { title: "B" }],
      saves: ["A", "A1", "B"],
    },
    {
      name: "split at 2 with a lead gives one root with the fallback title",
      blocks: [paragraph("intro"), heading(2, "X"), heading(2, "Y")],
      mapping: "split",
      level: 2,
      tree: [{ title: "notes", children: [{ title: "X" }, { title: "Y" }] }],
      saves: ["notes", "X", "Y"],
    },
    {
      name: "a lead that opens with a heading of another level is titled by it",
      blocks: [heading(1, "Doc"), heading(2, "X")],
      mapping: "split",
      level: 2,
      tree: [{ title: "Doc", children: [{ title: "X" }] }],
      saves: ["Doc", "X"],
    },
    {
      name: "no heading of the level gives one root with all blocks",
      blocks: [paragraph("a"), heading(3, "deep")],
      mapping: "split",
      level: 2,
      tree: [{ title: "notes" }],
      saves: ["notes"],
    },
    {
      name: "an empty document gives one empty page",
      blocks: [],
      mapping: "split",
      level: 1,
      tree: [{ title: "notes" }],
      saves: ["notes"],
    },
    {
      name: "single takes the first heading's text",
      blocks: [heading(2, " Report "), heading(1, "B")],
      mapping: "single",
      level: 1,
      tree: [{ title: "Report" }],
      saves: ["Report"],
    },
    {
      name: "single with an empty first heading takes the fallback",
      blocks: [heading(1, "  "), paragraph("x")],
      mapping: "single",
      level: 1,
      tree: [{ title: "notes" }],
      saves: ["notes"],
    },
    {
      name: "a PDF heading with plain text content names the page",
      blocks: [
        { type: "heading", props: { level: 1 }, content: "Annual report" },
        paragraph("x"),
        { type: "heading", props: { level: 1 }, content: "Outlook" },
      ],
      mapping: "split",
      level: 1,
      tree: [{ title: "Annual report" }, { title: "Outlook" }],
      saves: ["Annual report", "Outlook"],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const result = buildImportTree(c.blocks, "notes", c.mapping, c.level);
      expect(shape(result.roots)).toEqual(c.tree);
      expect(result.saves.map((save) => save.title)).toEqual(c.saves);
      expect(
        result.saves.map((save) => save.id),
        "saves follow the tree in pre-order",
      ).toEqual(idsInPreOrder(result.roots));
    });
  }
  it("gives each page its own blocks and a fresh id", () => {
    const blocks = [heading(1, "A"), paragraph("p"), heading(2, "A1"), paragraph("q")];
    const result = buildImportTree(blocks, "notes", "split", 1);
    expect(result.saves.map((save) => save.blocks)).toEqual([blocks.slice(0, 2), blocks.slice(2)]);
    expect(new Set(result.saves.map((save) => save.id)).size).toBe(2);
    for (const save of result.saves)
      expect(save.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

describe("stripDocExtension", () => {
  const cases: [string, string][] = [
    ["Report.DOCX", "Report"],
    ["notes.md", "notes"],
    ["a.Markdown", "a"],
    ["scan.PdF", "scan"],
    ["archive.tar.md", "archive.tar"],
    ["plain.txt", "plain.txt"],
    ["two.md.md", "two.md"],
  ];
  for (const [name, expected] of cases)
    it(`${name} → ${expected}`, () => expect(stripDocExtension(name)).toBe(expected));
});

// Word files go through mammoth, which takes a while on a busy machine.
describe("buildFolderImportTree", { timeout: 60_000 }, () => {
  const file = (name: string, content: string): MdTreeEntry => ({
    name,
    is_dir: false,
    kind: "md",
    content,
    children: [],
  });
  const folder = (name: string, children: MdTreeEntry[]): MdTreeEntry => ({
    name,
    is_dir: true,
    kind: "md",
    content: "",
    children,
  });

  it("fails with the name of a file that cannot be converted", async () => {
    const broken: MdTreeEntry = { name: "broken.docx", is_dir: false, kind: "docx", content: "UEsgbm8=", children: [] };
    await expect(buildFolderImportTree([file("a.md", "a"), folder("Docs", [broken])])).rejects.toThrow(
      /^"broken\.docx": ./,
    );
  });

  it("makes a folder with an index file a page holding it, and one without a folder node", async () => {
    const listing = [folder("Guide", [file("Index.MD", "# Welcome"), file("b.md", "bee"), folder("img", [])])];
    const result = await buildFolderImportTree(listing);
    expect(shape(result.roots)).toEqual([
      { title: "Guide", children: [{ title: "b" }, { title: "img", kind: "folder" }] },
    ]);
    const guide = result.saves.find((save) => save.id === result.roots[0].id);
    expect(guide?.blocks).toMatchObject([{ type: "heading", content: [{ text: "Welcome" }] }]);
    expect(
      result.saves.map((save) => save.title),
      "a folder's entries are saved before its page",
    ).toEqual(["b", "Guide"]);
  });

  it("takes the first index file that is not a folder and keeps the others as pages", async () => {
    const listing = [
      folder("Docs", [folder("index.md", []), file("index.markdown", "first"), file("INDEX.md", "second")]),
    ];
    const result = await buildFolderImportTree(listing);
    expect(shape(result.roots)).toEqual([
      { title: "Docs", children: [{ title: "index.md", kind: "folder" }, { title: "INDEX" }] },
    ]);
    expect(result.saves.find((save) => save.id === result.roots[0].id)?.blocks).toMatchObject([
      { content: [{ text: "first" }] },
    ]);
  });

  it("reads a Word file from its base64 content and names the page without the extension", async () => {
    const scratch = mkdtempSync(join(tmpdir(), "quorvel-tree-"));
    try {
      const docx = await writeReport(writePng(join(scratch, "square.png")));
      const entry: MdTreeEntry = {
        name: "Report.DOCX",
        is_dir: false,
        kind: "docx",
        content: Buffer.from(docx).toString("base64"),
        children: [],
      };
      const result = await buildFolderImportTree([entry]);
      expect(shape(result.roots)).toEqual([{ title: "Report" }]);
      expect(result.saves[0].blocks[0]).toMatchObject({
        type: "heading",
        props: { level: 1 },
        content: [{ text: "Quarterly Report" }],
      });
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });

  it("rejects when a file cannot be read", async () => {
    const broken: MdTreeEntry = {
      name: "broken.docx",
      is_dir: false,
      kind: "docx",
      content: Buffer.from("not a zip").toString("base64"),
      children: [],
    };
    await expect(treeEntryToBlocks(broken)).rejects.toThrow();
    await expect(buildFolderImportTree([file("fine.md", "x"), folder("f", [broken])])).rejects.toThrow();
  });

  it("keeps the listing order and saves every page once", async () => {
    const listing = [file("z.md", "z"), folder("m", [file("two.md", "2"), file("one.md", "1")]), file("a.md", "a")];
    const result = await buildFolderImportTree(listing);
    expect(shape(result.roots)).toEqual([
      { title: "z" },
      { title: "m", kind: "folder", children: [{ title: "two" }, { title: "one" }] },
      { title: "a" },
    ]);
    expect(result.saves.map((save) => save.title).sort()).toEqual(["a", "one", "two", "z"]);
  });
});
