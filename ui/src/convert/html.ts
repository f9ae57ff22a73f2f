// HTML (from Word documents) as page blocks, read by the editor package's HTML reader on the converter editor.
import type { PageBlock } from "../content/blockShape";
import { blocksWithoutScriptLinks } from "../content/linkAddress";
import { getConverterEditor } from "./converterEditor";

/** HTML as blocks, as many as it holds (none for HTML without content); a link that runs script stays its text. */
export function htmlToBlockList(html: string): PageBlock[] {
  return blocksWithoutScriptLinks(getConverterEditor().tryParseHTMLToBlocks(html) as unknown as PageBlock[]);
}

/** HTML as blocks, never an empty list; no Markdown conventions apply to it. */
export async function htmlToBlocks(html: string): Promise<PageBlock[]> {
  const blocks = htmlToBlockList(html);
  return blocks.length > 0 ? blocks : [{ type: "paragraph" }];
}
