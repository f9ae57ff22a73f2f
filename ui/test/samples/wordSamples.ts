// Word files for the import tests, written at test time by two real writers: pandoc's .docx writer and the
// npm docx package. The picture they embed is a PNG drawn by cairo.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Document, HeadingLevel, ImageRun, Packer, Paragraph } from "docx";

// Debian's interpreter, which has the cairo bindings; a python3 found first on PATH may not.
const PYTHON = "/usr/bin/python3";

const DRAW_PNG = join(dirname(fileURLToPath(import.meta.url)), "draw_png.py");

/** A small red PNG picture. */
export function writePng(file: string): Uint8Array {
  execFileSync(PYTHON, [DRAW_PNG, file, "6", "4", "0.8", "0.1", "0.1"]);
  return new Uint8Array(readFileSync(file));
}

/** FIELD_NOTES written by pandoc into the folder, with the PNG picture it shows. */
export function writeFieldNotes(folder: string): { docx: ArrayBuffer; png: Uint8Array } {
  const png = writePng(join(folder, "square.png"));
  writeFileSync(join(folder, "notes.md"), FIELD_NOTES);
  execFileSync("pandoc", ["--from=markdown", "--to=docx", "--output=notes.docx", "notes.md"], { cwd: folder });
  return { docx: arrayBufferOf(readFileSync(join(folder, "notes.docx"))), png };
}

/** Pandoc's Markdown for a document with a title, quotes in Word's two quote styles, headings, lists and a table. */
const FIELD_NOTES = `---
title: Field Notes
---

# Setting out

The first day was calm and clear.

::: {custom-style="Quote"}
Well begun is half done.
:::

::: {custom-style="Intense Quote"}
Mind the gap.
:::

## Supplies

- rope
- lamp

1. pack
2. leave

| Item | Count |
|------|-------|
| rope | 2     |

![](square.png)
`;

// Word's built-in quote styles, under the ids and names Word gives them.
const QUOTE_STYLES = [
  { id: "Quote", name: "Quote", basedOn: "Normal", run: { italics: true } },
  { id: "IntenseQuote", name: "Intense Quote", basedOn: "Normal", run: { italics: true, bold: true } },
];

/** A report written by the docx package: a Title paragraph, both quote styles and an inline PNG. */
export async function writeReport(png: Uint8Array): Promise<ArrayBuffer> {
  const document = new Document({
    styles: { paragraphStyles: QUOTE_STYLES },
    sections: [
      {
        children: [
          new Paragraph({ text: "Quarterly Report", heading: HeadingLevel.TITLE }),
          new Paragraph({ text: "Overview", heading: HeadingLevel.HEADING_2 }),
          new Paragraph({ text: "Simplicity is the soul of efficiency.", style: "Quote" }),
          new Paragraph({ text: "Measure twice, cut once.", style: "IntenseQuote" }),
          new Paragraph({
            children: [new ImageRun({ type: "png", data: png, transformation: { width: 60, height: 40 } })],
          }),
        ],
      },
    ],
  });
  return Packer.toArrayBuffer(document);
}

/** A document without any content. */
export function writeEmpty(): Promise<ArrayBuffer> {
  return Packer.toArrayBuffer(new Document({ sections: [{ children: [] }] }));
}

/**
 * The bytes in an ArrayBuffer of the tests' own global scope. Under jsdom the page's ArrayBuffer is not the one
 * Node's file and text APIs make, and mammoth's zip reader checks its input with instanceof.
 */
export function arrayBufferOf(bytes: Uint8Array): ArrayBuffer {
  const copy = new Uint8Array(bytes.byteLength);
  copy.set(bytes);
  return copy.buffer;
}
