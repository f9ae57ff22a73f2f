// Word files that unpack past the bounds are refused before mammoth reads them, whether the archive
// declares the true size or a small one.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { docxToBlocks } from "./docx";
import { PART_LIMIT, packDocx, unpackDocx } from "./docxArchive";
import { PARAGRAPH_LIMIT, TABLE_DEPTH_LIMIT } from "./docxShape";
import { DOCUMENT_PART, declaringSize, writeWordBomb } from "../../test/samples/wordBombs";

let folder = "";
// Past the bound of one part by half, 256 KB on disk.
let bomb: Uint8Array = new Uint8Array();
beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "quorvel-bomb-"));
  bomb = writeWordBomb(folder, PART_LIMIT * 1.5);
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const bufferOf = (bytes: Uint8Array) => bytes.slice().buffer;

async function archiveOf(parts: Record<string, string>, declared?: number): Promise<ArrayBuffer> {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(parts)) zip.file(name, text);
  const bytes = new Uint8Array(await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" }));
  return bufferOf(declared === undefined ? bytes : declaringSize(bytes, declared));
}

describe("unpackDocx", () => {
  it("refuses a part whose declared size passes the bound, before inflating it", async () => {
    await expect(docxToBlocks(bufferOf(bomb))).rejects.toThrow(
      "The Word file is too large to import: word/document.xml unpacks to more than 128 MiB.",
    );
  });

  it("stops inflating a part at the small size it declares", async () => {
    await expect(docxToBlocks(bufferOf(declaringSize(bomb, 2048)))).rejects.toThrow(
      "The Word file is damaged: word/document.xml unpacks to more than the 2048 bytes it declares.",
    );
  });

  it("refuses parts that pass the bound of the whole file together", async () => {
    const parts = Object.fromEntries(Array.from({ length: 5 }, (_, i) => [`word/media/image${i}.png`, "x"]));
    const zip = new Uint8Array(await archiveOf(parts));
    // Every part declares 120 MiB: each is within its bound, the five are past 512 MiB.
    const view = new DataView(zip.buffer);
    for (let at = 0; at + 46 < zip.byteLength; at++) {
      if (view.getUint32(at, true) === 0x02014b50) view.setUint32(at + 24, 120 * 1024 * 1024, true);
    }
    await expect(unpackDocx(zip.buffer)).rejects.toThrow(
      "The Word file is too large to import: it unpacks to more than 512 MiB.",
    );
  });

  it("calls a small part that inflates past its declared size damaged", async () => {
    const file = await archiveOf({ [DOCUMENT_PART]: "<w:document/>".repeat(100) }, 10);
    await expect(unpackDocx(file)).rejects.toThrow(
      "The Word file is damaged: word/document.xml unpacks to more than the 10 bytes it declares.",
    );
  });

  it.each([
    {
      what: "too many paragraphs",
      body: "<w:p><w:r><w:t>x</w:t></w:r></w:p>".repeat(PARAGRAPH_LIMIT + 1),
      reason: "it holds more than 50,000 paragraphs",
    },
    {
      what: "tables nested too deep",
      body:
        "<w:tbl><w:tr><w:tc>".repeat(TABLE_DEPTH_LIMIT + 1) +
        "<w:p/>" +
        "</w:tc></w:tr></w:tbl>".repeat(TABLE_DEPTH_LIMIT + 1),
      reason: "its tables are nested more than 16 deep",
    },
  ])("refuses a document of $what, named as the reason", async ({ body, reason }) => {
    const file = await archiveOf({ [DOCUMENT_PART]: `<w:document><w:body>${body}</w:body></w:document>` });
    await expect(docxToBlocks(file)).rejects.toThrow(`The Word file is too large to import: ${reason}.`);
  });

  it("hands on every part of a sound file as it was", async () => {
    const parts = { "[Content_Types].xml": "<Types/>", [DOCUMENT_PART]: "<w:document>text</w:document>" };
    const repacked = await JSZip.loadAsync(await packDocx(await unpackDocx(await archiveOf(parts))));
    const texts = await Promise.all(Object.keys(parts).map((name) => repacked.file(name)?.async("string")));
    expect(texts).toEqual(Object.values(parts));
  });
});
