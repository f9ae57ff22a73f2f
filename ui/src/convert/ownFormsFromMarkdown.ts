// The steps of the Markdown import around the reader: line ends, superscript and subscript, diagrams and
// charts. Every step copies what it changes and leaves its input as it was.
import { isRecord } from "../lib/json";
import {
  childrenOf,
  type PageBlock,
  propsOf,
  type StyledText,
  textItem,
  withConvertedChildren,
} from "../content/blockShape";
import { CHART_LANGUAGE, MERMAID_LANGUAGE } from "./ownFormsToMarkdown";

/** Every CR LF pair and every lone CR becomes LF. */
export function normalizeNewlines(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

/** Text between two "^" (superscript) or two "~" (subscript), not beginning or ending with white space. */
export const SUP_SUB_PATTERN = /\^([^^\s](?:[^^]*[^^\s])?)\^|~([^~\s](?:[^~]*[^~\s])?)~/g;

/**
 * The text split around ^x^ and ~x~ into styled items, or null when it holds neither. The marked text is
 * split again, so ~^2^~ is a "2" both subscript and superscript.
 */
export function splitSupSub(text: string, styles: Record<string, unknown>): StyledText[] | null {
  const items: StyledText[] = [];
  let last = 0;
  for (const match of text.matchAll(SUP_SUB_PATTERN)) {
    if (match.index > last) items.push(textItem(text.slice(last, match.index), { ...styles }));
    const superscript = match[1] !== undefined;
    const inner = superscript ? match[1] : match[2];
    const marked = { ...styles, [superscript ? "superscript" : "subscript"]: true };
    items.push(...(splitSupSub(inner, marked) ?? [textItem(inner, marked)]));
    last = match.index + match[0].length;
  }
  if (items.length === 0) return null;
  if (last < text.length) items.push(textItem(text.slice(last), { ...styles }));
  return items;
}

function codeText(block: PageBlock): string {
  if (typeof block.content === "string") return block.content;
  if (!Array.isArray(block.content)) return "";
  return block.content.map((item) => (isRecord(item) && typeof item.text === "string" ? item.text : "")).join("");
}

function chartSpec(text: string): string | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return isRecord(value) && isRecord(value.data) && Array.isArray(value.data.columns) ? JSON.stringify(value) : null;
}

function visualOf(block: PageBlock): PageBlock | null {
  if (block.type !== "codeBlock") return null;
  const language = propsOf(block).language;
  const text = codeText(block).trim();
  if (language === MERMAID_LANGUAGE && text !== "") return { type: "diagram", props: { source: text } };
  if (language === CHART_LANGUAGE) {
    const spec = chartSpec(text);
    if (spec !== null) return { type: "chart", props: { spec } };
  }
  return null;
}

/** "mermaid" code blocks with text become diagrams, "quorvel-chart" blocks with a readable spec charts. */
export function codeBlocksToVisuals(blocks: readonly PageBlock[]): PageBlock[] {
  return blocks.map((block) => {
    const visual = visualOf(block);
    const children = childrenOf(block);
    if (visual === null) return withConvertedChildren(block, codeBlocksToVisuals);
    return children.length > 0 ? { ...visual, children: codeBlocksToVisuals(children) } : visual;
  });
}
