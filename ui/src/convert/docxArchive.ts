// A Word file is a zip archive whose parts mammoth inflates whole, whatever their size: a 1 MB file whose
// document part inflates to 1 GiB held the window for good. The parts are unpacked here first, within
// bounds, and mammoth gets them packed again without compression, so it inflates nothing itself.
//
// Bounds: Word keeps at most 32 MB of text in a document and saves files of at most 512 MB with their
// pictures. A part of 128 MiB is four times that text with its markup, and 512 MiB in all is the largest
// file Word writes, unpacked: no document Word made reaches either.
import JSZip from "jszip";

export const PART_LIMIT = 128 * 1024 * 1024;
export const TOTAL_LIMIT = 512 * 1024 * 1024;

const MIB = 1024 * 1024;
const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;
const STORED = 0;
const DEFLATED = 8;

interface Entry {
  name: string;
  method: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

/** A file refused for a bound it passes or for damage; its message names the reason. */
export class DocxArchiveError extends Error {}

const damaged = (why: string) => new DocxArchiveError(`The Word file is damaged: ${why}.`);

function endOfDirectory(view: DataView): number {
  // The record is 22 bytes and may be followed by a comment of up to 65,535 bytes.
  const last = view.byteLength - 22;
  for (let at = last; at >= 0 && at >= last - 0xffff; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at;
  }
  throw damaged("it is no zip archive");
}

/** The entries the archive's central directory lists, with the sizes they declare. */
function readDirectory(bytes: Uint8Array): Entry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = endOfDirectory(view);
  const count = view.getUint16(end + 10, true);
  const offset = view.getUint32(end + 16, true);
  // The markers of the 64-bit form, which no Word file needs.
  if (count === 0xffff || offset === 0xffffffff) throw damaged("it uses 64-bit zip records");
  const names = new TextDecoder();
  const entries: Entry[] = [];
  let at = offset;
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.byteLength || view.getUint32(at, true) !== DIRECTORY_ENTRY) {
      throw damaged("its list of parts is cut short");
    }
    const nameLength = view.getUint16(at + 28, true);
    entries.push({
      name: names.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      method: view.getUint16(at + 10, true),
      compressedSize: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      localOffset: view.getUint32(at + 42, true),
    });
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  return entries;
}

/**
 * The archive's entries. An archive whose list cannot be read fails with the zip reader's own error, as it
 * would in mammoth; one that only the zip reader can list is refused, since its sizes went unchecked.
 */
async function listParts(file: ArrayBuffer, bytes: Uint8Array): Promise<Entry[]> {
  try {
    return readDirectory(bytes);
  } catch (error) {
    // Reading the list inflates nothing.
    await JSZip.loadAsync(file);
    throw error;
  }
}

function tooLarge(what: string, limit: number): DocxArchiveError {
  return new DocxArchiveError(`The Word file is too large to import: ${what} unpacks to more than ${limit / MIB} MiB.`);
}

/** Refuses an archive whose declared sizes pass a bound, before anything is inflated. */
function checkDeclaredSizes(entries: readonly Entry[]): void {
  let total = 0;
  for (const entry of entries) {
    if (entry.size > PART_LIMIT) throw tooLarge(entry.name, PART_LIMIT);
    total += entry.size;
    if (total > TOTAL_LIMIT) throw tooLarge("it", TOTAL_LIMIT);
  }
}

function compressedData(bytes: Uint8Array, entry: Entry): Uint8Array {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const at = entry.localOffset;
  if (at + 30 > bytes.byteLength || view.getUint32(at, true) !== LOCAL_HEADER)
    throw damaged(`${entry.name} is missing`);
  const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
  if (start + entry.compressedSize > bytes.byteLength) throw damaged(`${entry.name} is cut short`);
  return bytes.subarray(start, start + entry.compressedSize);
}

/** Inflates a part, stopping as soon as it passes its declared size: a size that lies is a damaged file. */
async function inflate(entry: Entry, data: Uint8Array, watch: PartWatch): Promise<Uint8Array> {
  const input = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(data);
      controller.close();
    },
  });
  const inflater = new DecompressionStream("deflate-raw") as ReadableWritablePair<Uint8Array, Uint8Array>;
  const reader = input.pipeThrough(inflater).getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.byteLength;
      if (size > entry.size) {
        throw damaged(`${entry.name} unpacks to more than the ${entry.size} bytes it declares`);
      }
      watch?.(value);
      chunks.push(value);
    }
  } catch (error) {
    if (error instanceof DocxArchiveError) {
      // The rest of the part is not inflated.
      await reader.cancel().catch(() => undefined);
      throw error;
    }
    throw damaged(`${entry.name} cannot be unpacked`);
  }
  const part = new Uint8Array(size);
  let offset = 0;
  for (const chunk of chunks) {
    part.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return part;
}

async function unpack(bytes: Uint8Array, entry: Entry, watch: PartWatch): Promise<Uint8Array> {
  const data = compressedData(bytes, entry);
  if (entry.method === STORED) {
    if (data.byteLength !== entry.size) throw damaged(`${entry.name} has two sizes`);
    watch?.(data);
    return data;
  }
  if (entry.method !== DEFLATED) throw damaged(`${entry.name} is packed in a way Word never uses`);
  return inflate(entry, data, watch);
}

/** What looks at a part's bytes as they are unpacked, and throws a DocxArchiveError to refuse the file. */
type PartWatch = ((chunk: Uint8Array) => void) | null;

/** The unpacked parts of a Word file, by name. */
export type DocxParts = Map<string, Uint8Array>;

/**
 * The Word file's parts, unpacked within the bounds; `watch` names what looks at each part as it is
 * unpacked. Rejects with the reason for a file past a bound or damaged.
 */
export async function unpackDocx(
  file: ArrayBuffer,
  watch: (name: string) => PartWatch = () => null,
): Promise<DocxParts> {
  const bytes = new Uint8Array(file);
  const entries = await listParts(file, bytes);
  checkDeclaredSizes(entries);
  const parts: DocxParts = new Map();
  for (const entry of entries) {
    if (entry.name.endsWith("/")) continue;
    parts.set(entry.name, await unpack(bytes, entry, watch(entry.name)));
  }
  return parts;
}

/** The parts packed again without compression, so that mammoth inflates nothing itself. */
export function packDocx(parts: DocxParts): Promise<ArrayBuffer> {
  const packed = new JSZip();
  for (const [name, part] of parts) packed.file(name, part, { compression: "STORE" });
  return packed.generateAsync({ type: "arraybuffer", compression: "STORE" });
}
