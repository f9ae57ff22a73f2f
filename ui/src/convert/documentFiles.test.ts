import { describe, expect, it } from "vitest";
import { isPageImportFile } from "./documentFiles";
import { documentKind } from "./documents";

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
