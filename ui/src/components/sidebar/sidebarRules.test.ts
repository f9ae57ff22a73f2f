import { describe, expect, it } from "vitest";
import type { PageNode, TrashEntry } from "../../lib/records";
import {
  classifyDroppedFile,
  committedTitle,
  deleteForeverConfirm,
  dropPosition,
  emptyBinConfirm,
  resizedWidth,
  zoomFactorOf,
} from "./sidebarRules";

function node(id: string, kind: PageNode["kind"], children: PageNode[] = [], title = id): PageNode {
  return { id, title, kind, children };
}

describe("dropPosition", () => {
  const cases = [
    { what: "folder row top band", kind: "folder", height: 30, y: 8, want: "before" },
    { what: "folder row just inside", kind: "folder", height: 30, y: 9, want: "inside" },
    { what: "folder row lower inside", kind: "folder", height: 30, y: 21, want: "inside" },
    { what: "folder row bottom band", kind: "folder", height: 30, y: 22, want: "after" },
    { what: "page row top band", kind: "page", height: 28, y: 6, want: "before" },
    { what: "page row just inside", kind: "page", height: 28, y: 7, want: "inside" },
    { what: "page row lower inside", kind: "page", height: 28, y: 21, want: "inside" },
    { what: "page row bottom band", kind: "page", height: 28, y: 22, want: "after" },
    { what: "above the row", kind: "page", height: 28, y: -3, want: "before" },
  ] as const;
  for (const c of cases) {
    it(c.what, () => {
      expect(dropPosition(c.kind, c.height, c.y), c.what).toBe(c.want);
    });
  }
});

describe("classifyDroppedFile", () => {
  const cases = [
    { name: "Notes.md", want: { kind: "markdown", title: "Notes" } },
    { name: "Notes.MARKDOWN", want: { kind: "markdown", title: "Notes" } },
    { name: "report.final.Docx", want: { kind: "docx", title: "report.final" } },
    { name: "scan.PDF", want: { kind: "pdf", title: "scan" } },
    { name: ".md", want: { kind: "markdown", title: "" } },
    { name: "notes.txt", want: null },
    { name: "md", want: null },
    { name: "archive.md.zip", want: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(classifyDroppedFile(c.name), c.name).toEqual(c.want);
    });
  }
});

describe("resizedWidth", () => {
  const cases = [
    { what: "150 % zoom: 150 screen pixels widen by 100", start: 272, from: 500, to: 650, zoom: 1.5, want: 372 },
    { what: "no zoom", start: 272, from: 100, to: 130, zoom: 1, want: 302 },
    { what: "rounded", start: 272, from: 0, to: 1, zoom: 1.5, want: 273 },
    { what: "clamped below", start: 272, from: 300, to: 0, zoom: 1, want: 232 },
    { what: "clamped above", start: 400, from: 0, to: 900, zoom: 1, want: 480 },
    { what: "clamped above at 80 % zoom", start: 470, from: 0, to: 9, zoom: 0.8, want: 480 },
  ];
  for (const c of cases) {
    it(c.what, () => {
      expect(resizedWidth(c.start, c.from, c.to, c.zoom), c.what).toBe(c.want);
    });
  }
});

describe("zoomFactorOf", () => {
  const cases: { value: string | null | undefined; want: number }[] = [
    { value: "1.5", want: 1.5 },
    { value: "0.8", want: 0.8 },
    { value: "", want: 1 },
    { value: "normal", want: 1 },
    { value: "0", want: 1 },
    { value: "-2", want: 1 },
    { value: "Infinity", want: 1 },
    { value: null, want: 1 },
    { value: undefined, want: 1 },
  ];
  for (const c of cases) {
    it(String(c.value), () => {
      expect(zoomFactorOf(c.value), String(c.value)).toBe(c.want);
    });
  }
});

describe("confirmations", () => {
  it("a bin holding one folder with ten pages asks with the One form and count 1", () => {
    const pages = Array.from({ length: 10 }, (_, i) => node(`p${i}`, "page"));
    const trash: TrashEntry[] = [{ node: node("f", "folder", pages), parentId: null, index: 0, deletedAt: 0 }];
    expect(emptyBinConfirm(trash)).toEqual({
      title: "sidebar.emptyBinTitle",
      message: "sidebar.emptyBinMessageOne",
      values: { count: 1 },
    });
  });

  it("two bin entries ask with the Other form", () => {
    const entry = (id: string): TrashEntry => ({ node: node(id, "page"), parentId: null, index: 0, deletedAt: 0 });
    expect(emptyBinConfirm([entry("a"), entry("b")]).message).toBe("sidebar.emptyBinMessageOther");
  });

  const deleteCases = [
    {
      what: "a page without children",
      n: node("a", "page", [], "Plan"),
      message: "sidebar.deleteForeverMessage",
      title: "Plan",
    },
    {
      what: "a folder with children",
      n: node("f", "folder", [node("c", "page")], "Docs"),
      message: "sidebar.deleteForeverMessageWithChildren",
      title: "Docs",
    },
    {
      what: "an untitled page",
      n: node("u", "page", [], ""),
      message: "sidebar.deleteForeverMessage",
      title: "Ohne Titel",
    },
  ];
  for (const c of deleteCases) {
    it(`delete forever: ${c.what}`, () => {
      expect(deleteForeverConfirm(c.n, "Ohne Titel"), c.what).toEqual({
        title: "sidebar.deleteForever",
        message: c.message,
        values: { title: c.title },
      });
    });
  }
});

describe("committedTitle", () => {
  const cases = [
    { text: "  Plans  ", want: "Plans" },
    { text: "", want: "Untitled" },
    { text: " \t ", want: "Untitled" },
    { text: "a b", want: "a b" },
  ];
  for (const c of cases) {
    it(JSON.stringify(c.text), () => {
      expect(committedTitle(c.text, "Untitled"), JSON.stringify(c.text)).toBe(c.want);
    });
  }
});
