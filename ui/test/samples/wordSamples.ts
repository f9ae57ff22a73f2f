// Word files for the import tests, written at test time by two real writers: pandoc's .docx writer and the
// npm docx package. The picture they embed is a PNG drawn by cairo.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Document, HeadingLevel, ImageRun, Packer, Paragraph, TextRun } from "docx";
import JSZip from "jszip";

// Debian's interpreter, which has the cairo bindings; a python3 found first on PATH may not.
const PYTHON = "/usr/bin/python3";

const SAMPLES = dirname(fileURLToPath(import.meta.url));
const DRAW_PNG = join(SAMPLES, "draw_png.py");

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

/**
 * A document LibreOffice writes from its own flat format (settings.fodt, its picture put in): a link with a
 * fragment (which it saves as a HYPERLINK field with the \l switch), a picture with alternative text inside a
 * sentence, and a table cell of two paragraphs.
 */
export function writeLibreOfficeSample(folder: string): { docx: ArrayBuffer; png: Uint8Array } {
  const png = writePng(join(folder, "gear.png"));
  const picture = Buffer.from(png).toString("base64");
  const sample = readFileSync(join(SAMPLES, "settings.fodt"), "utf8");
  writeFileSync(join(folder, "settings.fodt"), sample.replace("PICTURE", picture));
  execFileSync("soffice", ["--headless", "--convert-to", "docx", "--outdir", folder, join(folder, "settings.fodt")], {
    cwd: folder,
    stdio: "ignore",
    env: { ...process.env, HOME: folder },
  });
  return { docx: arrayBufferOf(readFileSync(join(folder, "settings.docx"))), png };
}

/** Headings in paragraph styles of the document's own, based on Word's heading styles, one of them twice removed. */
export function writeBasedHeadings(): Promise<ArrayBuffer> {
  const document = new Document({
    styles: {
      paragraphStyles: [
        { id: "Heading1title", name: "Heading 1.title", basedOn: "Heading1", run: { bold: true } },
        { id: "Chapter", name: "Chapter", basedOn: "Heading1title" },
        { id: "Loop", name: "Loop", basedOn: "Loop" },
      ],
    },
    sections: [
      {
        children: [
          new Paragraph({ text: "Getting started", style: "Heading1title" }),
          new Paragraph({ text: "Tools", heading: HeadingLevel.HEADING_2 }),
          new Paragraph({ text: "Going further", style: "Chapter" }),
          new Paragraph({ children: [new TextRun("A style based on itself is text.")], style: "Loop" }),
        ],
      },
    ],
  });
  return Packer.toArrayBuffer(document);
}

/**
 * A document of pandoc's with a chart in the paragraph between its two sentences, placed as Word places one: a
 * drawing that points to a chart part, which holds the title (or none, with `title` null).
 */
export async function writeChartSample(folder: string, title: string | null): Promise<ArrayBuffer> {
  writeFileSync(join(folder, "chart.md"), "Before the chart.\n\nCHART\n\nAfter the chart.\n");
  execFileSync("pandoc", ["--from=markdown", "--to=docx", "--output=chart.docx", "chart.md"], { cwd: folder });
  const zip = await JSZip.loadAsync(readFileSync(join(folder, "chart.docx")));
  const document = (await zip.file("word/document.xml")?.async("string")) ?? "";
  const drawing =
    '<w:drawing><wp:inline><wp:extent cx="5486400" cy="3200400"/><wp:docPr id="7" name="Chart 1"/>' +
    '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">' +
    '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rIdChart1"/>' +
    "</a:graphicData></a:graphic></wp:inline></w:drawing>";
  zip.file("word/document.xml", document.replace(/<w:t[^>]*>CHART<\/w:t>/, drawing));
  const relations = (await zip.file("word/_rels/document.xml.rels")?.async("string")) ?? "";
  zip.file(
    "word/_rels/document.xml.rels",
    relations.replace(
      "</Relationships>",
      '<Relationship Id="rIdChart1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="charts/chart1.xml"/></Relationships>',
    ),
  );
  const titleXml =
    title === null ? "" : `<c:title><c:tx><c:rich><a:p><a:r><a:t>${title}</a:t></a:r></a:p></c:rich></c:tx></c:title>`;
  zip.file(
    "word/charts/chart1.xml",
    '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" ' +
      `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart>${titleXml}<c:plotArea/></c:chart></c:chartSpace>`,
  );
  return arrayBufferOf(await zip.generateAsync({ type: "uint8array" }));
}
