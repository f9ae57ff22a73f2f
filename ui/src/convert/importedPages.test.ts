import { describe, expect, it } from "vitest";
import { writePageContent } from "../content/pageFile";
import { indexText } from "../lib/indexInputs";
import { importedPages, pageText } from "./importedPages";

describe("importedPages", () => {
  it("gives the split document's nodes and, per page in pre-order, the stored text, title, index text and links", async () => {
    const markdown = "Lead text.\n\n## Alpha\n\nFirst **part**.\n\n## Beta\n\n- one\n- two\n";
    const { roots, pages } = await importedPages({
      source: { text: markdown },
      title: "",
      mapping: "split",
      level: 2,
      untitled: "Nameless",
    });
    expect(roots).toMatchObject([{ kind: "page", title: "", children: [{ title: "Alpha" }, { title: "Beta" }] }]);
    expect(pages.map((page) => page.id)).toEqual([roots[0].id, roots[0].children[0].id, roots[0].children[1].id]);
    expect(pages.map((page) => page.title)).toEqual(["Nameless", "Alpha", "Beta"]);
    expect(JSON.parse(pages[1].content)).toMatchObject([
      { type: "heading", content: [{ text: "Alpha" }] },
      { type: "paragraph", content: [{ text: "First " }, { text: "part", styles: { bold: true } }, { text: "." }] },
    ]);
    expect(pages.map((page) => page.text)).toEqual(["Lead text.\n", "Alpha\nFirst part.\n", "Beta\none\ntwo\n"]);
    expect(pages.every((page) => page.links.length === 0)).toBe(true);
  });
});

describe("pageText", () => {
  it("gives a page's stored text, index text and links as they are of its blocks read whole", () => {
    const link = (pageId: string) => ({ type: "pageLink", props: { pageId, label: `to ${pageId}` } });
    const blocks = [
      { type: "heading", props: { level: 2 }, content: [{ type: "text", text: "Top", styles: {} }], children: [] },
      { type: "paragraph", props: {}, content: [link("b"), link("a")], children: [] },
      {
        type: "bulletListItem",
        props: {},
        content: [link("a")],
        children: [{ type: "paragraph", props: {}, content: [link("c")], children: [] }],
      },
    ];
    const page = pageText({ id: "p", title: "Top", blocks });
    expect(page).toEqual({
      id: "p",
      content: writePageContent(blocks),
      title: "Top",
      text: indexText(blocks),
      links: ["b", "a", "c"],
    });
  });
});
