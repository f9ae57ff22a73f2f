import { describe, expect, it } from "vitest";
import { pageText } from "../content/pageFile";
import { importedDocument } from "./importedPages";

describe("importedDocument", () => {
  it("gives the split document's nodes and, per page in pre-order, the stored text, title, index text and links", () => {
    const markdown = "Lead text.\n\n## Alpha\n\nFirst **part**.\n\n## Beta\n\n- one\n- two\n";
    const { roots, pages: sources } = importedDocument(markdown, {
      title: "",
      mapping: "split",
      level: 2,
      untitled: "Nameless",
    });
    const pages = sources.map((page) => pageText(page.title, page.blocks));
    expect(roots).toMatchObject([{ kind: "page", title: "", children: [{ title: "Alpha" }, { title: "Beta" }] }]);
    expect(sources.map((page) => page.id)).toEqual([roots[0].id, roots[0].children[0].id, roots[0].children[1].id]);
    expect(pages.map((page) => page.title)).toEqual(["Nameless", "Alpha", "Beta"]);
    expect(JSON.parse(pages[1].content)).toMatchObject([
      { type: "heading", content: [{ text: "Alpha" }] },
      { type: "paragraph", content: [{ text: "First " }, { text: "part", styles: { bold: true } }, { text: "." }] },
    ]);
    expect(pages.map((page) => page.text)).toEqual(["Lead text.\n", "Alpha\nFirst part.\n", "Beta\none\ntwo\n"]);
    expect(pages.every((page) => page.links.length === 0)).toBe(true);
  });
});
