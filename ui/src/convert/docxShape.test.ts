import { describe, expect, it } from "vitest";
import { documentShapeWatcher, ELEMENT_LIMIT, PARAGRAPH_LIMIT, TABLE_DEPTH_LIMIT } from "./docxShape";

const encode = (text: string) => new TextEncoder().encode(text);

/** Feeds the text to a fresh watcher of the document part in chunks of `chunk` bytes. */
function watch(text: string, chunk: number, part = "word/document.xml"): void {
  const bytes = encode(text);
  const feed = documentShapeWatcher()(part);
  for (let at = 0; at < bytes.length; at += chunk) feed?.(bytes.subarray(at, at + chunk));
}

const nested = (depth: number) => "<w:tbl><w:tr><w:tc>".repeat(depth) + "</w:tc></w:tr></w:tbl>".repeat(depth);

describe("documentShapeWatcher", () => {
  // Chunks of 3 bytes cut every tag, as a stream may.
  for (const chunk of [3, 65536]) {
    it.each([
      { name: "paragraphs at the bound", text: "<w:p/>".repeat(PARAGRAPH_LIMIT), refused: null },
      {
        name: "one paragraph past the bound",
        text: "<w:p><w:pPr/></w:p>".repeat(PARAGRAPH_LIMIT) + '<w:p w:rsidR="1">',
        refused: "The Word file is too large to import: it holds more than 50,000 paragraphs.",
      },
      { name: "tables nested to the bound", text: nested(TABLE_DEPTH_LIMIT), refused: null },
      {
        name: "tables nested past the bound",
        text: nested(TABLE_DEPTH_LIMIT + 1),
        refused: "The Word file is too large to import: its tables are nested more than 16 deep.",
      },
      {
        name: "tables one after another, however many",
        text: "<w:tbl><w:tblPr/><w:tblGrid/></w:tbl>".repeat(TABLE_DEPTH_LIMIT * 4),
        refused: null,
      },
    ])(`$name (chunks of ${chunk} bytes)`, ({ text, refused }) => {
      if (refused === null) expect(() => watch(text, chunk)).not.toThrow();
      else expect(() => watch(text, chunk)).toThrow(refused);
    });
  }

  it("refuses a document past the bound of elements; declarations, comments and closing tags are none", () => {
    const body = "<w:r><w:t>x</w:t></w:r>".repeat(ELEMENT_LIMIT / 2);
    expect(() => watch(`<?xml version="1.0"?><!-- note -->${body}`, 65536)).not.toThrow();
    expect(() => watch(`<w:body>${body}`, 65536)).toThrow(
      "The Word file is too large to import: it holds more than 1,000,000 elements.",
    );
  });

  it("counts the notes' paragraphs with the document's and leaves other parts alone", () => {
    const watcher = documentShapeWatcher();
    expect(watcher("word/styles.xml")).toBeNull();
    watcher("word/document.xml")?.(encode("<w:p/>".repeat(PARAGRAPH_LIMIT)));
    expect(() => watcher("word/footnotes.xml")?.(encode("<w:p/>"))).toThrow("more than 50,000 paragraphs");
  });
});
