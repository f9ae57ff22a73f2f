// The steps that prepare a page's blocks for the Markdown writer: hints, diagrams and charts have no
// Markdown form of their own, so they become blocks it can write.
// Every step copies what it changes and leaves its input as it was.
import { isHintStyle } from "../content/hintStyles";
import {
  childrenOf,
  inlineItemsOf,
  type PageBlock,
  propsOf,
  textItem,
  withConvertedChildren,
} from "../content/blockShape";

export const MERMAID_LANGUAGE = "mermaid";
export const CHART_LANGUAGE = "quorvel-chart";

function codeBlock(language: string, text: string): PageBlock {
  return { type: "codeBlock", props: { language }, content: [textItem(text)] };
}

function indentedSpec(spec: string): string {
  try {
    return JSON.stringify(JSON.parse(spec), null, 2);
  } catch {
    return spec;
  }
}

/** Diagrams and charts become fenced code blocks; their children follow them as siblings. */
export function visualsToCodeBlocks(blocks: readonly PageBlock[]): PageBlock[] {
  return blocks.flatMap((block): PageBlock[] => {
    const props = propsOf(block);
    if (block.type === "diagram") {
      const source = typeof props.source === "string" ? props.source : "";
      return [codeBlock(MERMAID_LANGUAGE, source), ...visualsToCodeBlocks(childrenOf(block))];
    }
    if (block.type === "chart") {
      const spec = typeof props.spec === "string" ? props.spec : "{}";
      return [codeBlock(CHART_LANGUAGE, indentedSpec(spec)), ...visualsToCodeBlocks(childrenOf(block))];
    }
    return [withConvertedChildren(block, visualsToCodeBlocks)];
  });
}

/** The opening tag of a hint region, as its own paragraph. */
export function hintOpeningTag(style: unknown): string {
  return `{% hint style="${isHintStyle(style) ? style : "info"}" %}`;
}

export const HINT_CLOSING_TAG = "{% endhint %}";

/** A hint becomes its opening tag, its text, its children and its closing tag, all as siblings. */
export function expandHintsForMarkdown(blocks: readonly PageBlock[]): PageBlock[] {
  return blocks.flatMap((block): PageBlock[] => {
    if (block.type !== "hint") return [withConvertedChildren(block, expandHintsForMarkdown)];
    const opening: PageBlock = { type: "paragraph", content: [textItem(hintOpeningTag(propsOf(block).style))] };
    const content = inlineItemsOf(block.content);
    const text: PageBlock[] = content.length > 0 ? [{ type: "paragraph", content }] : [];
    const closing: PageBlock = { type: "paragraph", content: [textItem(HINT_CLOSING_TAG)] };
    return [opening, ...text, ...expandHintsForMarkdown(childrenOf(block)), closing];
  });
}
