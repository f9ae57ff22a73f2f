// A Word file as HTML, cut into its top-level elements: the file is unpacked within bounds, what mammoth would
// pass over is marked in its parts, and mammoth writes the HTML. No DOM: it runs in a worker.
import { packDocx, unpackDocx } from "./docxArchive";
import { headingStyleMap, markCharts } from "./docxParts";
import { documentShapeWatcher } from "./docxShape";

// Word's own title and quote styles; everything else keeps mammoth's defaults.
const STYLE_MAP = [
  "p[style-name='Title'] => h1:fresh",
  "p[style-name='Quote'] => blockquote:fresh",
  "p[style-name='Intense Quote'] => blockquote:fresh",
];

/**
 * The HTML of a .docx file as its top-level elements in order; rejects with the reason for a file past a
 * bound, and with mammoth's error for a file it cannot read.
 */
export async function docxToHtmlPieces(bytes: ArrayBuffer): Promise<string[]> {
  const parts = await unpackDocx(bytes, documentShapeWatcher());
  markCharts(parts);
  const styleMap = [...STYLE_MAP, ...headingStyleMap(parts)];
  const archive = await packDocx(parts);
  parts.clear();
  const { default: mammoth } = await import("mammoth");
  // Pictures stay inside the page as data: URLs. mammoth's messages (unknown styles and the like) are not shown.
  const { value } = await mammoth.convertToHtml(
    { arrayBuffer: archive },
    { styleMap, convertImage: mammoth.images.dataUri },
  );
  return topLevelPieces(value);
}

const VOID_ELEMENTS = new Set(["br", "hr", "img"]);

/**
 * mammoth's HTML cut after each top-level element. Its text and attribute values have "<" and ">" escaped,
 * so every "<" opens a tag.
 */
function topLevelPieces(html: string): string[] {
  const pieces: string[] = [];
  let depth = 0;
  let start = 0;
  for (const match of html.matchAll(/<(\/?)([A-Za-z][A-Za-z0-9]*)[^>]*?(\/?)>/g)) {
    const [tag, closing, name, selfClosing] = match;
    if (closing) depth -= 1;
    else if (!selfClosing && !VOID_ELEMENTS.has(name.toLowerCase())) depth += 1;
    if (depth === 0) {
      const end = match.index + tag.length;
      pieces.push(html.slice(start, end));
      start = end;
    }
  }
  if (start < html.length) pieces.push(html.slice(start));
  return pieces;
}
