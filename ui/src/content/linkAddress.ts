// Which addresses a page keeps as links. An address that runs script when it is followed (a javascript: or
// vbscript: address, or a data: address holding a document) never becomes a link from an imported or pasted
// document: its text stays, as text. The policy of the window stops such a link from running anything; the
// page just does not keep it as one.
import { isRecord } from "../lib/json";
import { childrenOf, type PageBlock } from "./blockShape";

const SCRIPT_SCHEMES = new Set(["javascript", "vbscript"]);
// The types a data: address is opened as a document for, where a script inside runs.
const DOCUMENT_TYPES = new Set(["text/html", "application/xhtml+xml", "image/svg+xml", "text/xml", "application/xml"]);

/** Whether following the address would run script. */
export function isScriptAddress(href: string): boolean {
  // Read as an address parser reads it: tabs and line breaks count nowhere, controls and spaces not at the
  // start, and the scheme's letter case not at all.
  const joined = href.replace(/[\t\n\r]/g, "");
  let start = 0;
  while (start < joined.length && joined.charCodeAt(start) <= 0x20) start++;
  const address = joined.slice(start);
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(address);
  if (scheme === null) return false;
  const name = scheme[1].toLowerCase();
  if (SCRIPT_SCHEMES.has(name)) return true;
  if (name !== "data") return false;
  const mediaType = address.slice(scheme[0].length).split(/[;,]/, 1)[0];
  return DOCUMENT_TYPES.has(mediaType.trim().toLowerCase());
}

export interface LinkItem<T> {
  type: "link";
  href: string;
  content: T[];
}

/**
 * The inline items a link of a document becomes: the link itself, or only its text items when its address
 * runs script. Every converter that makes links from outside input makes them through this.
 */
export function linkOrText<T>(href: string, content: T[]): (LinkItem<T> | T)[] {
  return isScriptAddress(href) ? content : [{ type: "link", href, content }];
}

function inlineWithoutScriptLinks(items: readonly unknown[]): unknown[] {
  return items.flatMap((item) =>
    isRecord(item) && item.type === "link" && typeof item.href === "string" && Array.isArray(item.content)
      ? linkOrText(item.href, item.content)
      : [item],
  );
}

function contentWithoutScriptLinks(content: unknown): unknown {
  if (Array.isArray(content)) return inlineWithoutScriptLinks(content);
  // A table: rows of cells, each cell a list of inline items or a cell object holding one.
  if (!isRecord(content) || !Array.isArray(content.rows)) return content;
  return {
    ...content,
    rows: content.rows.map((row) =>
      isRecord(row) && Array.isArray(row.cells)
        ? {
            ...row,
            cells: row.cells.map((cell) => {
              if (Array.isArray(cell)) return inlineWithoutScriptLinks(cell);
              if (isRecord(cell) && Array.isArray(cell.content))
                return { ...cell, content: inlineWithoutScriptLinks(cell.content) };
              return cell;
            }),
          }
        : row,
    ),
  };
}

/** Converted blocks, at every depth, with each link to an address that runs script kept as its text. */
export function blocksWithoutScriptLinks(blocks: readonly PageBlock[]): PageBlock[] {
  return blocks.map((block) => {
    const copy = { ...block };
    if (block.content !== undefined) copy.content = contentWithoutScriptLinks(block.content);
    const children = childrenOf(block);
    if (children.length > 0) copy.children = blocksWithoutScriptLinks(children);
    return copy;
  });
}
