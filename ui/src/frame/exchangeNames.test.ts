import { describe, expect, it } from "vitest";
import { importTitleFromPath } from "./importPages";
import { workspaceArchiveName } from "./workspaceArchive";

describe("importTitleFromPath", () => {
  it.each([
    ["/home/ana/notes/Plan.md", "Plan"],
    ["C:\\Users\\ana\\Letter.DOCX", "Letter"],
    ["/tmp/scan.Pdf", "scan"],
    ["/tmp/long.markdown", "long"],
    ["/tmp/archive.tar.gz", "archive.tar.gz"],
    ["/tmp/notes.txt", "notes.txt"],
    ["/tmp/folder/", "Imported"],
    ["", "Imported"],
  ])("%s gives %s", (path, title) => {
    expect(importTitleFromPath(path)).toBe(title);
  });
});

describe("workspaceArchiveName", () => {
  it.each([
    ["/home/ana/Team Notes", "Team Notes.zip"],
    ["/home/ana/ws/", "ws.zip"],
    ["C:\\data\\wiki\\", "wiki.zip"],
    ["/", "workspace.zip"],
    ["", "workspace.zip"],
  ])("%s gives %s", (path, name) => {
    expect(workspaceArchiveName(path)).toBe(name);
  });
});
