// Bounds on the shape of a Word document's text, checked on the bytes as they are inflated: mammoth holds a
// node for every element and the editor a block for every paragraph, so a document of millions of short
// paragraphs, or of tables nested a hundred deep, is refused by its count before either reads it.
//
// Bounds: a manual of a thousand pages holds some 30,000 paragraphs and half a million elements; Word nests
// tables a few deep where a layout calls for it. No document a person reads passes these.
import { DocxArchiveError } from "./docxArchive";

export const ELEMENT_LIMIT = 1_000_000;
export const PARAGRAPH_LIMIT = 50_000;
export const TABLE_DEPTH_LIMIT = 16;

/** The parts whose text mammoth reads; their elements count against one budget. */
const TEXT_PARTS = new Set(["word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"]);

const LESS_THAN = 0x3c;
const SLASH = 0x2f;
const encoded = (text: string) => new TextEncoder().encode(text);
const PARAGRAPH = encoded("w:p");
const TABLE = encoded("w:tbl");

/** A name's bytes at `at`, ended by white space, ">" or "/" (so "w:p" is not "w:pPr"). */
function nameAt(bytes: Uint8Array, at: number, name: Uint8Array): boolean {
  for (let i = 0; i < name.length; i++) if (bytes[at + i] !== name[i]) return false;
  const next = bytes[at + name.length];
  return next === 0x3e || next === SLASH || next === 0x20 || next === 0x09 || next === 0x0a || next === 0x0d;
}

const refused = (why: string) => new DocxArchiveError(`The Word file is too large to import: ${why}.`);

/**
 * A watcher of the inflated bytes of the document's text parts that throws the reason as soon as the
 * elements, the paragraphs or the nesting of tables pass their bound.
 */
export function documentShapeWatcher(): (name: string) => ((chunk: Uint8Array) => void) | null {
  let elements = 0;
  let paragraphs = 0;
  return (name) => {
    if (!TEXT_PARTS.has(name)) return null;
    let depth = 0;
    // A tag cut at the end of a chunk before its name is read is read again at the start of the next.
    let carry = new Uint8Array(0);
    return (chunk) => {
      const bytes = carry.length === 0 ? chunk : concat(carry, chunk);
      carry = new Uint8Array(0);
      for (let at = bytes.indexOf(LESS_THAN); at >= 0; at = bytes.indexOf(LESS_THAN, at + 1)) {
        if (at + 8 > bytes.length && bytes.indexOf(0x3e, at) < 0) {
          carry = bytes.slice(at);
          break;
        }
        const closing = bytes[at + 1] === SLASH;
        const start = closing ? at + 2 : at + 1;
        if (nameAt(bytes, start, TABLE)) {
          depth += closing ? -1 : 1;
          if (depth > TABLE_DEPTH_LIMIT) throw refused(`its tables are nested more than ${TABLE_DEPTH_LIMIT} deep`);
        }
        // Closing tags, declarations and comments are no elements of their own.
        if (closing || bytes[start] === 0x3f || bytes[start] === 0x21) continue;
        if (++elements > ELEMENT_LIMIT)
          throw refused(`it holds more than ${ELEMENT_LIMIT.toLocaleString("en")} elements`);
        if (nameAt(bytes, start, PARAGRAPH) && ++paragraphs > PARAGRAPH_LIMIT)
          throw refused(`it holds more than ${PARAGRAPH_LIMIT.toLocaleString("en")} paragraphs`);
      }
    };
  };
}

function concat(a: Uint8Array, b: Uint8Array): Uint8Array {
  const joined = new Uint8Array(a.length + b.length);
  joined.set(a);
  joined.set(b, a.length);
  return joined;
}
