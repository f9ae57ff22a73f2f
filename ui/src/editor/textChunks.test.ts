import { describe, expect, it } from "vitest";
import { getConverterEditor } from "../convert/converterEditor";
import { plainTextChunks } from "./textChunks";

// Ids differ between two readings; everything else must not.
const read = (text: string) =>
  JSON.stringify(getConverterEditor().tryParseMarkdownToBlocks(text)).replace(/"id":"[^"]*"/g, '"id":""');

describe("plainTextChunks", () => {
  const texts: { name: string; text: string; chunks: number }[] = [
    {
      name: "paragraphs of several lines",
      text: "one\ntwo\n\nthree\nfour\n\n\nfive\n\nsix",
      chunks: 4,
    },
    {
      name: "a list whose items go on after blank lines",
      text: "intro\n\n- a\n\n  more of a\n\n- b\n\nafter\n\n1) x\n\n2) y\n\nend",
      chunks: 3,
    },
    {
      name: "fenced code holding blank lines and lines at the margin",
      text: "before\n\n```\ncode\n\nat the margin\n\n~~~\nstill code\n```\n\nafter\n\n   ~~~~\n\nx\n~~~~\n\nlast",
      chunks: 4,
    },
    {
      name: "quotes, tables, headings and indented lines",
      text: "> q1\nlazy\n\nTitle\n=====\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n    indented\n\nrule\n\n***\n\nend",
      chunks: 6,
    },
    { name: "blank lines only", text: "\n".repeat(50), chunks: 1 },
    { name: "one long paragraph", text: Array.from({ length: 50 }, (_, i) => `line ${i}`).join("\n"), chunks: 1 },
  ];
  for (const { name, text, chunks } of texts) {
    it(`${name}: read a chunk at a time, as read whole`, () => {
      const cut = plainTextChunks(text, 1);
      expect(cut.length).toBe(chunks);
      expect(cut.join("\n")).toBe(text);
      const joined = cut
        .map(read)
        .map((json) => json.slice(1, -1))
        .filter((json) => json !== "");
      expect(`[${joined.join(",")}]`).toBe(read(text));
    });
  }

  it("cuts only once a chunk has its lines", () => {
    const text = Array.from({ length: 30 }, (_, i) => `p${i}`).join("\n\n");
    const cut = plainTextChunks(text, 10);
    expect(cut.map((chunk) => chunk.split("\n").length)).toEqual([10, 10, 10, 10, 10, 9]);
  });
});
