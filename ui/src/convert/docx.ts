// Word import: mammoth writes the document as HTML, which the converter editor's HTML reading turns into
// blocks. mammoth is a chunk of its own, fetched at the first import and kept loaded afterwards.
import type { PageBlock } from "../content/pageFile";
import { boundedDocxArchive } from "./docxArchive";
import { htmlToBlocks } from "./html";

// Word's own title and quote styles; everything else keeps mammoth's defaults.
const STYLE_MAP = [
  "p[style-name='Title'] => h1:fresh",
  "p[style-name='Quote'] => blockquote:fresh",
  "p[style-name='Intense Quote'] => blockquote:fresh",
];

/**
 * The blocks of a .docx file, never empty; rejects for a file that unpacks past the bounds of
 * boundedDocxArchive, and with mammoth's error for a file it cannot read.
 */
export async function docxToBlocks(bytes: ArrayBuffer): Promise<PageBlock[]> {
  const archive = await boundedDocxArchive(bytes);
  const { default: mammoth } = await import("mammoth");
  // Pictures stay inside the page as data: URLs. mammoth's messages (unknown styles and the like) are not shown.
  const { value } = await mammoth.convertToHtml(
    { arrayBuffer: archive },
    { styleMap: STYLE_MAP, convertImage: mammoth.images.dataUri },
  );
  return htmlToBlocks(value);
}
