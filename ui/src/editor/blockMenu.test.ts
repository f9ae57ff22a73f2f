import { afterEach, describe, expect, it } from "vitest";
import { documentKind } from "../convert/documents";
import { setCurrentLanguage, translate } from "../i18n";
import { documentFilters, isPageImportFile } from "./documentFiles";
import { blockMenuPosition } from "./blockMenu";

describe("blockMenuPosition", () => {
  const cases: { name: string; at: [number, number, number]; expected: { x: number; y: number } }[] = [
    { name: "at the pointer in the open", at: [300, 200, 1], expected: { x: 300, y: 200 } },
    {
      name: "near the bottom right corner, 230 and 260 from the edges",
      at: [1145, 755, 1],
      expected: { x: 920, y: 500 },
    },
    { name: "in the zoomed page's pixels", at: [500, 400, 1.25], expected: { x: 400, y: 320 } },
    { name: "zoomed, near the corner", at: [1145, 755, 1.25], expected: { x: 1150 / 1.25 - 230, y: 760 / 1.25 - 260 } },
    { name: "never closer than 4 to the top left", at: [1, 2, 1], expected: { x: 4, y: 4 } },
  ];
  for (const c of cases) {
    it(c.name, () => expect(blockMenuPosition(c.at[0], c.at[1], c.at[2], 1150, 760)).toEqual(c.expected));
  }
});

describe("page-import files", () => {
  it.each([
    ["notes.md", true, "markdown"],
    ["NOTES.MD", true, "markdown"],
    ["a.Markdown", true, "markdown"],
    ["report.DOCX", true, "docx"],
    ["scan.pdf", true, "pdf"],
    ["picture.png", false, "markdown"],
    ["md", false, "markdown"],
    ["archive.md.zip", false, "markdown"],
  ])("%s: imported %s, read as %s", (name, imported, kind) => {
    expect(isPageImportFile(name)).toBe(imported);
    expect(documentKind(name)).toBe(kind);
  });
});

describe("the import dialogs' filters", () => {
  afterEach(() => setCurrentLanguage("en"));
  const names = ["filterDocuments", "filterMarkdown", "filterWord", "filterPdf"];

  it.each([
    ["en", "editor"],
    ["de", "editor"],
    ["en", "app"],
    ["de", "app"],
  ] as const)("in %s are named by the %s texts", (language, area) => {
    setCurrentLanguage(language);
    const filters = documentFilters(area);
    expect(filters.map((filter) => filter.name)).toEqual(names.map((name) => translate(language, `${area}.${name}`)));
    expect(filters.map((filter) => filter.name)).not.toContain(`${area}.filterDocuments`);
    expect(filters.map((filter) => filter.extensions)).toEqual([
      ["md", "markdown", "docx", "pdf"],
      ["md", "markdown"],
      ["docx"],
      ["pdf"],
    ]);
  });
});
