// HTML (from Word documents) as page blocks, read by the editor package's HTML reader on the converter editor.
import type { PageBlock } from "../content/blockShape";
import { blocksWithoutScriptLinks } from "../content/linkAddress";
import { getConverterEditor } from "./converterEditor";

/**
 * HTML as blocks, never an empty list; no Markdown conventions apply to it. A link that runs script stays
 * its text.
 */
export async function htmlToBlocks(html: string): Promise<PageBlock[]> {
  const blocks = getConverterEditor().tryParseHTMLToBlocks(html) as unknown as PageBlock[];
  return blocks.length > 0 ? blocksWithoutScriptLinks(blocks) : [{ type: "paragraph" }];
}
