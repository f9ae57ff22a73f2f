// Word files that unpack past the bounds are refused before mammoth reads them, whether the archive
// declares the true size or a small one.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { docxToBlocks } from "./docx";
import { boundedDocxArchive, PART_LIMIT } from "./docxArchive";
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

describe("boundedDocxArchive", () => {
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
    await expect(boundedDocxArchive(zip.buffer)).rejects.toThrow(
      "The Word file is too large to import: it unpacks to more than 512 MiB.",
    );
  });

  it("calls a small part that inflates past its declared size damaged", async () => {
    const file = await archiveOf({ [DOCUMENT_PART]: "<w:document/>".repeat(100) }, 10);
    await expect(boundedDocxArchive(file)).rejects.toThrow(
      "The Word file is damaged: word/document.xml unpacks to more than the 10 bytes it declares.",
    );
  });

  it("hands on every part of a sound file as it was", async () => {
    const parts = { "[Content_Types].xml": "<Types/>", [DOCUMENT_PART]: "<w:document>text</w:document>" };
    const repacked = await JSZip.loadAsync(await boundedDocxArchive(await archiveOf(parts)));
    const texts = await Promise.all(Object.keys(parts).map((name) => repacked.file(name)?.async("string")));
    expect(texts).toEqual(Object.values(parts));
  });
});
