import { afterEach, describe, expect, it } from "vitest";
import { setCurrentLanguage, translate } from "../i18n/translate";
import { documentFilters, documentKind, isPageImportFile } from "./documents";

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
