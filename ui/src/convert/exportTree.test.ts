import { describe, expect, it } from "vitest";
import type { PageNode } from "../lib/records";
import type { PageBlock } from "../content/blockShape";
import {
  buildCombinedMarkdown,
  buildExportFiles,
  demoteHeadings,
  joinCombinedMarkdown,
  safeFileName,
  stripLeadingTitle,
  uniqueName,
} from "./exportTree";

const page = (id: string, title: string, children: PageNode[] = []): PageNode => ({
  id,
  title,
  kind: "page",
  children,
});
const folder = (id: string, title: string, children: PageNode[]): PageNode => ({ id, title, kind: "folder", children });
const paragraph = (text: string): PageBlock => ({ type: "paragraph", content: [{ type: "text", text, styles: {} }] });
const heading = (level: number, text: string): PageBlock => ({
  type: "heading",
  props: { level },
  content: [{ type: "text", text, styles: {} }],
});

function readerOf(pages: Record<string, PageBlock[]>, read: string[] = []) {
  return async (id: string) => {
    read.push(id);
    if (!(id in pages)) throw new Error(`no page ${id}`);
    return pages[id];
  };
}

describe("safeFileName", () => {
  const cases: [string, string, string][] = [
    ["reserved characters become dashes", "a/b: c?", "a-b- c-"],
    ["every reserved character", 'x\\y*z"<>|', "x-y-z----"],
    ["leading dots and outer white space go", "  ..hidden  ", "hidden"],
    ["white space runs fold into one space", "a \t\n b", "a b"],
    ["empty gives Untitled", "", "Untitled"],
    ["only dots gives Untitled", "...", "Untitled"],
    ["a long title keeps 80 units", "x".repeat(100), "x".repeat(80)],
    ["a cut through an emoji drops its half", "x".repeat(79) + "😀", "x".repeat(79)],
  ];
  for (const [name, title, expected] of cases) it(name, () => expect(safeFileName(title)).toBe(expected));
});

describe("uniqueName", () => {
  it("counts up past taken names, ignoring letter case", () => {
    const taken = new Set(["index"]);
    expect(["Index", "index", "Intro", "intro", "INTRO-1"].map((name) => uniqueName(name, taken))).toEqual([
      "Index-1",
      "index-2",
      "Intro",
      "intro-1",
      "INTRO-1-1",
    ]);
    expect([...taken]).toEqual(["index", "index-1", "index-2", "intro", "intro-1", "intro-1-1"]);
  });
});

describe("buildExportFiles", () => {
  it("names files after titles, with -1 for repeats and never the index file's name", async () => {
    const tree = folder("f", "Docs", [
      page("p1", "Intro"),
      page("p2", "intro"),
      page("p3", "Guide", [page("p4", "index"), page("p5", "Setup")]),
    ]);
    const pages = {
      p1: [paragraph("one")],
      p2: [paragraph("two")],
      p3: [paragraph("guide")],
      p4: [paragraph("four")],
      p5: [],
    };
    const read: string[] = [];
    const files = await buildExportFiles(tree, readerOf(pages, read));
    expect(files).toEqual([
      { rel_path: "Docs/Intro.md", content: "one\n" },
      { rel_path: "Docs/intro-1.md", content: "two\n" },
      { rel_path: "Docs/Guide/index.md", content: "guide\n" },
      { rel_path: "Docs/Guide/index-1.md", content: "four\n" },
      { rel_path: "Docs/Guide/Setup.md", content: "\n" },
    ]);
    expect(read, "pages are read in walk order").toEqual(["p1", "p2", "p3", "p4", "p5"]);
  });

  it("exports a lone page as one file and an empty folder as nothing", async () => {
    expect(await buildExportFiles(page("p", "a/b"), readerOf({ p: [heading(1, "T")] }))).toEqual([
      { rel_path: "a-b.md", content: "# T\n" },
    ]);
    expect(await buildExportFiles(folder("f", "Empty", []), readerOf({}))).toEqual([]);
  });

  it("gives a nested folder its own name set", async () => {
    const tree = page("r", "Root", [folder("f", "Same", [page("a", "Same")]), page("b", "same")]);
    const files = await buildExportFiles(tree, readerOf({ r: [], a: [], b: [] }));
    expect(files.map((file) => file.rel_path)).toEqual(["Root/index.md", "Root/Same/Same.md", "Root/same-1.md"]);
  });

  it("rejects with the reader's error", async () => {
    await expect(buildExportFiles(page("p", "P", [page("gone", "G")]), readerOf({ p: [] }))).rejects.toThrow(
      "no page gone",
    );
  });
});

describe("stripLeadingTitle", () => {
  const cases: [string, string, string][] = [
    ["a title and its line breaks", "# Guide\n\nText", "Text"],
    ["CR LF line breaks", "# Guide\r\n\r\nText", "Text"],
    ["white space before the title", "\n  # Guide\nText", "Text"],
    ["a level-2 heading stays", "## Part\n\nText", "## Part\n\nText"],
    ["a title without a line break stays", "# Guide", "# Guide"],
    ["a hash without a space stays", "#tag\nText", "#tag\nText"],
    ["a title later in the text stays", "Text\n# Guide\n", "Text\n# Guide\n"],
    ["a heading that is not the title stays", "# Overview\n\nText", "# Overview\n\nText"],
    ["a title written with escapes and emphasis", "# *Guide* \\#1\n\nText", "Text"],
  ];
  const titles: Record<string, string> = { "a title written with escapes and emphasis": "Guide #1" };
  for (const [name, text, expected] of cases)
    it(name, () => expect(stripLeadingTitle(text, titles[name] ?? "Guide")).toBe(expected));
});

describe("demoteHeadings", () => {
  const cases: [string, string, number, string][] = [
    ["every heading one level down", "# A\ntext\n## B\n", 1, "## A\ntext\n### B\n"],
    ["at most level 6", "##### A\n###### B", 2, "###### A\n###### B"],
    ["lines in fences too", "```\n# comment\n```", 1, "```\n## comment\n```"],
    ["no white space after the hashes, no heading", "#tag\n####### seven", 1, "#tag\n####### seven"],
    ["a tab after the hashes", "#\tA", 1, "##\tA"],
    ["zero changes nothing", "# A", 0, "# A"],
  ];
  for (const [name, text, n, expected] of cases) it(name, () => expect(demoteHeadings(text, n)).toBe(expected));
});

describe("joinCombinedMarkdown", () => {
  it("writes an outline heading per entry with each page's text below it", () => {
    const texts: Record<string, string> = {
      g: "# Guide\n\nIntro\n\n## Part\n",
      s: "# Setup\n\n## Step\n\nDo it\n",
      e: "  \n",
    };
    const text = joinCombinedMarkdown(
      [
        { title: "Guide", id: "g", depth: 0 },
        { title: "Setup", id: "s", depth: 1 },
        { title: "Assets", id: null, depth: 1 },
        { title: "", id: "e", depth: 6 },
      ],
      (id) => texts[id],
    );
    expect(text).toBe("# Guide\n\nIntro\n\n## Part\n\n## Setup\n\n### Step\n\nDo it\n\n## Assets\n\n###### \n");
  });
});

describe("buildCombinedMarkdown", () => {
  it("combines a page and its subpages, reading them one after another", async () => {
    const tree = page("g", "Guide", [page("s", "Setup"), folder("f", "More", [page("d", "Deep")])]);
    const pages = {
      g: [heading(1, "Guide"), paragraph("Intro"), heading(2, "Part")],
      s: [heading(1, "Setup"), heading(2, "Step")],
      d: [paragraph("deep text")],
    };
    const read: string[] = [];
    expect(await buildCombinedMarkdown(tree, readerOf(pages, read))).toBe(
      "# Guide\n\nIntro\n\n## Part\n\n## Setup\n\n### Step\n\n## More\n\n### Deep\n\ndeep text\n",
    );
    expect(read).toEqual(["g", "s", "d"]);
  });
});
