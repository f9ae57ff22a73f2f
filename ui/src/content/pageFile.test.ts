import { describe, expect, it } from "vitest";
import { parsePageContent } from "./pageFile";

describe("parsePageContent", () => {
  const empty: { name: string; text: string }[] = [
    { name: "empty text", text: "" },
    { name: "white space", text: " \n\t " },
    { name: "empty array", text: "[]" },
    { name: "object", text: "{}" },
    { name: "number", text: "3" },
    { name: "null", text: "null" },
  ];
  for (const c of empty) {
    it(`${c.name} opens as an empty page`, () => {
      expect(parsePageContent(c.text), c.name).toBeNull();
    });
  }

  it("an array of blocks is the page's content", () => {
    expect(parsePageContent('[{"type":"heading","props":{"level":1}}]')).toEqual([
      { type: "heading", props: { level: 1 } },
    ]);
  });

  it("text that is not JSON throws the parser's message", () => {
    let message = "";
    try {
      JSON.parse("not json");
    } catch (error) {
      message = (error as Error).message;
    }
    expect(() => parsePageContent("not json")).toThrow(message);
  });
});
