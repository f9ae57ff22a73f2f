import { describe, expect, it } from "vitest";
import { nextMinAppVersion, titleFromBlocks } from "./pageSave";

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

describe("titleFromBlocks", () => {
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
      expect(titleFromBlocks(c.blocks, "Old", "Ohne Titel"), c.name).toBe(c.expected);
    });
  }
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
