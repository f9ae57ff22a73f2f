import { describe, expect, it } from "vitest";
import type { Json } from "../lib/json";
import type { Manifest } from "../lib/records";
import { manifestAfterSave, nextMinAppVersion } from "./pageSave";

const manifestWith = (title: string): Manifest => ({
  version: 1,
  pages: [{ id: "p", title, kind: "page", children: [] }],
});
const heading = (text: string) => ({
  type: "heading",
  props: { level: 1 },
  content: [{ type: "text", text, styles: {} }],
  children: [],
});
const paragraph = (text: string) => ({
  type: "paragraph",
  props: {},
  content: [{ type: "text", text, styles: {} }],
  children: [],
});

describe("manifestAfterSave: the title", () => {
  const cases: { name: string; blocks: unknown[]; expected: string }[] = [
    {
      name: "heading text trimmed",
      blocks: [heading("  Plans for May \t"), paragraph("x")],
      expected: "Plans for May",
    },
    { name: "empty heading gives the untitled text", blocks: [heading("   ")], expected: "Ohne Titel" },
    {
      name: "heading without content gives the untitled text",
      blocks: [{ type: "heading", props: { level: 1 } }],
      expected: "Ohne Titel",
    },
    {
      name: "first block not a heading keeps the title",
      blocks: [paragraph("Body"), heading("Later")],
      expected: "Old",
    },
    { name: "no blocks keeps the title", blocks: [], expected: "Old" },
    {
      name: "styled runs and a page link form one title",
      blocks: [
        {
          type: "heading",
          content: [
            { type: "text", text: "About ", styles: { bold: true } },
            { type: "pageLink", props: { pageId: "p", label: "Setup" } },
          ],
        },
      ],
      expected: "About Setup",
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const saved = manifestAfterSave(manifestWith("Old"), "p", c.blocks as Json[], "Ohne Titel");
      expect(saved.title, c.name).toBe(c.expected);
      expect(saved.manifest.pages[0].title, c.name).toBe(c.expected);
    });
  }
});

describe("manifestAfterSave: the manifest", () => {
  it("is the very same manifest when neither the title nor the version changes", () => {
    const manifest = manifestWith("Body");
    expect(manifestAfterSave(manifest, "p", [paragraph("x")], "Untitled").manifest).toBe(manifest);
    expect(manifestAfterSave(manifest, "p", [heading("Body")], "Untitled").manifest).toBe(manifest);
  });

  it("renames only the saved page and raises the version for a drawing", () => {
    const manifest: Manifest = {
      ...manifestWith("Old"),
      pages: [...manifestWith("Old").pages, { id: "q", title: "Other", kind: "page", children: [] }],
    };
    const saved = manifestAfterSave(manifest, "p", [heading("New"), { type: "chart", props: {} }], "Untitled");
    expect(saved.manifest.pages.map((node) => node.title)).toEqual(["New", "Other"]);
    expect(saved.manifest.minAppVersion).toBe("0.14.0");
    expect(manifest.pages[0].title).toBe("Old");
  });

  it("titles a page missing from the tree with the untitled text and leaves the tree alone", () => {
    const manifest = manifestWith("Old");
    const saved = manifestAfterSave(manifest, "gone", [paragraph("x")], "Untitled");
    expect(saved).toEqual({ manifest, title: "Untitled" });
    expect(saved.manifest).toBe(manifest);
  });
});

describe("nextMinAppVersion", () => {
  const chart = { type: "chart", props: { spec: "{}" }, children: [] };
  const diagram = { type: "diagram", props: { source: "graph TD" }, children: [] };
  const cases: { name: string; current: string | undefined; blocks: unknown[]; expected: string | undefined }[] = [
    {
      name: "chart nested in a list item sets it",
      current: undefined,
      blocks: [{ type: "bulletListItem", children: [{ type: "paragraph", children: [chart] }] }],
      expected: "0.14.0",
    },
    { name: "top-level diagram sets it", current: undefined, blocks: [diagram], expected: "0.14.0" },
    { name: "empty text counts as none", current: "", blocks: [diagram], expected: "0.14.0" },
    { name: "an existing value is kept", current: "0.20.0", blocks: [diagram], expected: "0.20.0" },
    {
      name: "no drawing leaves it absent",
      current: undefined,
      blocks: [{ type: "paragraph", children: [] }],
      expected: undefined,
    },
    {
      name: "a code block named mermaid is no drawing",
      current: undefined,
      blocks: [{ type: "codeBlock", props: { language: "mermaid" } }],
      expected: undefined,
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(nextMinAppVersion(c.current, c.blocks), c.name).toBe(c.expected);
    });
  }
});
