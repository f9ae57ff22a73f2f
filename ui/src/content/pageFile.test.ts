import { describe, expect, it } from "vitest";
import { indexText } from "../lib/indexInputs";
import { pageBlocksOrEmpty, pageText, parsePageContent, SavedBlock } from "./pageFile";

const block = { id: "b1", type: "paragraph", props: {}, content: [], children: [] };

// Every text that holds no blocks; both readers agree on these.
const withoutContent: { name: string; text: string }[] = [
  { name: "empty text", text: "" },
  { name: "white space", text: " \n\t " },
  { name: "empty array", text: "[]" },
  { name: "object", text: "{}" },
  { name: "a single block that is not in an array", text: '{"type":"paragraph"}' },
  { name: "number", text: "3" },
  { name: "null", text: "null" },
];

function parserMessage(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error(`${text} is JSON`);
}

describe("parsePageContent", () => {
  describe("valid content", () => {
    it("an array of blocks is the page's content", () => {
      expect(parsePageContent('[{"type":"heading","props":{"level":1}}]')).toEqual([
        { type: "heading", props: { level: 1 } },
      ]);
    });
  });

  describe("no content", () => {
    for (const c of withoutContent) {
      it(`${c.name} opens as an empty page`, () => {
        expect(parsePageContent(c.text), c.name).toBeNull();
      });
    }
  });

  describe("invalid content", () => {
    it("text that is not JSON throws the parser's message", () => {
      expect(() => parsePageContent("not json")).toThrow(parserMessage("not json"));
    });
  });
});

describe("pageBlocksOrEmpty", () => {
  it("an array of blocks is read as it is", () => {
    expect(pageBlocksOrEmpty(JSON.stringify([block]))).toEqual([block]);
  });

  for (const c of [...withoutContent, { name: "text that is not JSON", text: "{not json" }]) {
    it(`${c.name} is no blocks`, () => {
      expect(pageBlocksOrEmpty(c.text), c.name).toEqual([]);
    });
  }
});

describe("pageText", () => {
  it("writes compact JSON that reads back as the same blocks", () => {
    const text = pageText("T", [block]).content;
    expect(text).toBe('[{"id":"b1","type":"paragraph","props":{},"content":[],"children":[]}]');
    expect(parsePageContent(text)).toEqual([block]);
  });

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
  const whole = {
    content: JSON.stringify(blocks),
    title: "Top",
    text: indexText(blocks),
    links: ["b", "a", "c"],
  };

  it.each([
    ["blocks as they are", blocks],
    ["blocks already saved", blocks.map((one) => new SavedBlock(one))],
    ["some of each", [blocks[0], new SavedBlock(blocks[1]), blocks[2]]],
  ])("gives the stored text, index text and links of %s as of the blocks read whole", (_, given) => {
    expect(pageText("Top", given)).toEqual(whole);
  });

  it("a page without blocks is an empty list with no text", () => {
    expect(pageText("", [])).toEqual({ content: "[]", title: "", text: "", links: [] });
  });
});
