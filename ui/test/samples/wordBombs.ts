// Word files whose document part inflates far past what it takes on disk, packed by the zip program from a
// sparse file of zeros, and the same with a size in the archive's records that lies.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const DOCUMENT_PART = "word/document.xml";

/** A .docx whose document part honestly declares and inflates to `size` bytes of zeros. */
export function writeWordBomb(folder: string, size: number): Uint8Array {
  mkdirSync(join(folder, "word"), { recursive: true });
  writeFileSync(join(folder, "[Content_Types].xml"), '<?xml version="1.0"?><Types/>');
  writeFileSync(join(folder, DOCUMENT_PART), "");
  truncateSync(join(folder, DOCUMENT_PART), size);
  execFileSync("zip", ["-q", "-9", "bomb.docx", "[Content_Types].xml", DOCUMENT_PART], { cwd: folder });
  return new Uint8Array(readFileSync(join(folder, "bomb.docx")));
}

/** The archive with the document part's uncompressed size set to `size` in its local and central records. */
export function declaringSize(archive: Uint8Array, size: number): Uint8Array {
  const patched = archive.slice();
  const view = new DataView(patched.buffer);
  const name = new TextEncoder().encode(DOCUMENT_PART);
  const named = (at: number) => name.every((byte, i) => patched[at + i] === byte);
  for (let at = 0; at + 46 < patched.byteLength; at++) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50 && named(at + 30)) view.setUint32(at + 22, size, true);
    if (signature === 0x02014b50 && named(at + 46)) view.setUint32(at + 24, size, true);
  }
  return patched;
}
