// Which styles a text run of the page format may carry together. The editor refuses a document that breaks
// these rules (it will not load it at all), so every reader of Markdown, HTML or a stored page brings its
// inline items into this shape before the editor sees them. No editor import: the Markdown worker uses it.
import { isRecord } from "../lib/json";
import type { PageBlock } from "./pageFile";

/** The styles of the page format: the editor package's and the application's own. */
export const PAGE_STYLES = [
  "bold",
  "italic",
  "underline",
  "strike",
  "code",
  "textColor",
  "backgroundColor",
  "superscript",
  "subscript",
] as const;

/**
 * The style that stands alone: the editor package's code mark excludes every other style and the link, so code
 * text is never bold, coloured or linked. Where it meets another style or a link, the code style gives way and
 * the text keeps the rest.
 */
export const SOLE_STYLE = "code";

const KNOWN_STYLES: ReadonlySet<string> = new Set(PAGE_STYLES);

type Styles = Record<string, unknown>;

/** The styles that are on: true for the boolean ones, a colour name for the two colours. */
function onStyles(styles: Styles): string[] {
  return Object.keys(styles).filter((name) => Boolean(styles[name]));
}

/** The styles as the editor can hold them, or null when they already are. */
function allowedStyles(styles: Styles, inLink: boolean): Styles | null {
  const names = onStyles(styles);
  const unknown = names.some((name) => !KNOWN_STYLES.has(name));
  const clash = styles[SOLE_STYLE] === true && (inLink || names.length > 1);
  if (!unknown && !clash) return null;
  const kept: Styles = {};
  for (const name of names) if (KNOWN_STYLES.has(name) && !(clash && name === SOLE_STYLE)) kept[name] = styles[name];
  return kept;
}

function sameStyles(a: Styles, b: Styles): boolean {
  const names = onStyles(a);
  return names.length === onStyles(b).length && names.every((name) => a[name] === b[name]);
}

/** Text runs with allowed styles, neighbours of equal styles joined; the same array when nothing changed. */
function allowedRuns(items: readonly unknown[], inLink: boolean): unknown[] {
  let changed: unknown[] | null = null;
  items.forEach((item, index) => {
    let next = item;
    if (isRecord(item) && item.type === "text" && isRecord(item.styles)) {
      const styles = allowedStyles(item.styles, inLink);
      if (styles !== null) next = { ...item, styles };
    } else if (isRecord(item) && item.type === "link" && Array.isArray(item.content)) {
      const content = allowedRuns(item.content, true);
      if (content !== item.content) next = { ...item, content };
    }
    if (next !== item && changed === null) changed = items.slice(0, index);
    if (changed === null) return;
    const last = changed.at(-1);
    if (
      isRecord(last) &&
      isRecord(next) &&
      last.type === "text" &&
      next.type === "text" &&
      sameStyles((last.styles ?? {}) as Styles, (next.styles ?? {}) as Styles)
    ) {
      changed[changed.length - 1] = { ...last, text: `${last.text}${next.text}` };
    } else changed.push(next);
  });
  return changed ?? (items as unknown[]);
}

/** A block's inline items as the editor can hold them; the same array when they already are. */
export function allowedInline(items: readonly unknown[]): unknown[] {
  return allowedRuns(items, false);
}

function allowedTable(content: Record<string, unknown>): Record<string, unknown> {
  if (!Array.isArray(content.rows)) return content;
  let changed = false;
  const rows = content.rows.map((row: unknown) => {
    if (!isRecord(row) || !Array.isArray(row.cells)) return row;
    let rowChanged = false;
    const cells = row.cells.map((cell: unknown) => {
      const items = Array.isArray(cell) ? cell : isRecord(cell) && Array.isArray(cell.content) ? cell.content : null;
      if (items === null) return cell;
      const allowed = allowedInline(items);
      if (allowed === items) return cell;
      rowChanged = true;
      return Array.isArray(cell) ? allowed : { ...(cell as Record<string, unknown>), content: allowed };
    });
    if (!rowChanged) return row;
    changed = true;
    return { ...row, cells };
  });
  return changed ? { ...content, rows } : content;
}

/**
 * Blocks whose inline items all follow the rules above, at every depth and in table cells. Blocks that already
 * do are the same objects, and a page that needs no change is the same array, so opening it copies nothing.
 */
export function allowedBlocks(blocks: readonly PageBlock[]): PageBlock[] {
  let changed: PageBlock[] | null = null;
  blocks.forEach((block, index) => {
    const next = allowedBlock(block);
    if (next !== block && changed === null) changed = blocks.slice(0, index);
    changed?.push(next);
  });
  return changed ?? (blocks as PageBlock[]);
}

function allowedBlock(block: PageBlock): PageBlock {
  if (!isRecord(block)) return block;
  let next = block;
  const { content, children } = block;
  if (Array.isArray(content)) {
    const allowed = allowedInline(content);
    if (allowed !== content) next = { ...next, content: allowed };
  } else if (isRecord(content) && content.type === "tableContent") {
    const allowed = allowedTable(content);
    if (allowed !== content) next = { ...next, content: allowed };
  }
  if (Array.isArray(children)) {
    const allowed = allowedBlocks(children as PageBlock[]);
    if (allowed !== children) next = { ...next, children: allowed };
  }
  return next;
}
