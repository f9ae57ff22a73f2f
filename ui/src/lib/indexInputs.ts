// The inputs of the full-text index that the web UI computes itself: the core never reads page content,
// so every save_page carries the page's plain search text and the ids of the pages it links to.

import { isRecord, type Json } from "./json";

function textOf(value: Json): string {
  return typeof value === "string" ? value : "";
}

/** The plain text of an inline content value: a list of inline items, a text, or nothing. */
export function inlineText(value: Json): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(inlineText).join("");
  if (!isRecord(value)) return "";
  switch (value.type) {
    case "text":
      return textOf(value.text);
    case "link":
      return inlineText(value.content);
    case "pageLink":
      return isRecord(value.props) ? textOf(value.props.label) : "";
    default:
      return "";
  }
}

// A chart contributes its column names and the first cell of each row, the words a reader searches for.
function chartText(spec: string): string | null {
  let parsed: Json;
  try {
    parsed = JSON.parse(spec);
  } catch {
    return null;
  }
  const data = isRecord(parsed) && isRecord(parsed.data) ? parsed.data : {};
  const columns = data.columns ?? [];
  const rows = data.rows ?? [];
  if (!Array.isArray(columns) || !Array.isArray(rows)) return null;
  const words = columns.map((column: Json) => (column === null ? "null" : String(column)));
  for (const row of rows) {
    const first: Json = Array.isArray(row) ? row[0] : undefined;
    words.push(first === undefined || first === null ? "" : String(first));
  }
  return words.join(" ");
}

// A table contributes one line per row, its cells' text joined by spaces. A cell is a tableCell item holding
// inline content, or the inline content itself.
function tableText(content: Json): string {
  if (!isRecord(content) || !Array.isArray(content.rows)) return "";
  let out = "";
  for (const row of content.rows) {
    if (!isRecord(row) || !Array.isArray(row.cells)) continue;
    const cells = row.cells.map((cell: Json) =>
      isRecord(cell) && cell.type === "tableCell" ? inlineText(cell.content) : inlineText(cell),
    );
    out += cells.join(" ") + "\n";
  }
  return out;
}

function blockIndexText(block: Json): string {
  if (!isRecord(block)) return "";
  let out = "";
  const props = isRecord(block.props) ? block.props : {};
  if (block.type === "diagram") {
    const source = textOf(props.source);
    if (source !== "") out += source + "\n";
  } else if (block.type === "chart") {
    const spec = textOf(props.spec);
    const text = spec === "" ? null : chartText(spec);
    if (text !== null) out += text + "\n";
  }
  if (Array.isArray(block.content)) out += inlineText(block.content) + "\n";
  else if (typeof block.content === "string") out += block.content + "\n";
  else if (block.type === "table") out += tableText(block.content);
  if (Array.isArray(block.children)) out += indexText(block.children);
  return out;
}

/** The search text of a page: one line per block that has text, children right after their parent. */
export function indexText(blocks: readonly Json[]): string {
  return blocks.map(blockIndexText).join("");
}

function collectFromContent(items: readonly Json[], found: Set<string>): void {
  for (const item of items) {
    if (Array.isArray(item)) {
      collectFromContent(item, found);
    } else if (isRecord(item) && item.type === "pageLink" && isRecord(item.props)) {
      const pageId = textOf(item.props.pageId);
      if (pageId !== "") found.add(pageId);
    }
  }
}

function collectFromBlocks(blocks: readonly Json[], found: Set<string>): void {
  for (const block of blocks) {
    if (!isRecord(block)) continue;
    if (Array.isArray(block.content)) collectFromContent(block.content, found);
    if (Array.isArray(block.children)) collectFromBlocks(block.children, found);
  }
}

/** The ids of the pages a page links to, without repeats, in the order of their first appearance. */
export function collectPageLinks(blocks: readonly Json[]): string[] {
  const found = new Set<string>();
  collectFromBlocks(blocks, found);
  return [...found];
}
