// Reading the loose shape of blocks and inline items. Conversions meet both the editor's full blocks and the
// partial blocks of imports (no id, no children, content as a plain text), so nothing here assumes more.
import type { PageBlock } from "./pageFile";

import { isRecord } from "../lib/json";

export type { PageBlock };

export function propsOf(block: PageBlock): Record<string, unknown> {
  return isRecord(block.props) ? block.props : {};
}

export function childrenOf(block: PageBlock): PageBlock[] {
  return Array.isArray(block.children) ? (block.children as PageBlock[]) : [];
}

/** A styled text item: { type "text", text, styles }. */
export interface StyledText {
  type: "text";
  text: string;
  styles: Record<string, unknown>;
}

export function isStyledText(item: unknown): item is StyledText {
  return isRecord(item) && item.type === "text" && typeof item.text === "string";
}

export function stylesOf(item: StyledText): Record<string, unknown> {
  return isRecord(item.styles) ? item.styles : {};
}

export function textItem(text: string, styles: Record<string, unknown> = {}): StyledText {
  return { type: "text", text, styles };
}

/**
 * Inline content as a list of inline items, in either stored form: a list as it is, a plain text (as the
 * partial blocks of imports hold it) as one unstyled item, anything else (a table's content, none) as none.
 */
export function inlineItemsOf(content: unknown): unknown[] {
  if (Array.isArray(content)) return content;
  return typeof content === "string" && content !== "" ? [textItem(content)] : [];
}

/** The block itself, or a copy of it with `convert` applied to its children when it has any. */
export function withConvertedChildren(block: PageBlock, convert: (children: PageBlock[]) => PageBlock[]): PageBlock {
  const children = childrenOf(block);
  return children.length > 0 ? { ...block, children: convert(children) } : block;
}
