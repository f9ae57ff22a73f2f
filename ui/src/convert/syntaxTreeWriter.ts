// Page blocks to Markdown text, written through a syntax tree by a CommonMark and GFM writer, which escapes
// exactly what would otherwise read as Markdown and indents what a list item or quote holds. Superscript and
// subscript are written as ^x^ and ~x~, page links as their label. Pure: no editor, no DOM.
import type {
  BlockContent,
  Code,
  FootnoteDefinition,
  List,
  ListItem,
  Nodes,
  Paragraph,
  PhrasingContent,
  Root,
  RootContent,
  Table,
  TableCell,
  Text,
} from "mdast";
import { gfmToMarkdown } from "mdast-util-gfm";
import { type Handle, type Options, type State, toMarkdown, type Unsafe } from "mdast-util-to-markdown";
import { isRecord } from "../lib/json";
import {
  childrenOf,
  inlineItemsOf,
  isStyledText,
  type PageBlock,
  propsOf,
  type StyledText,
  stylesOf,
} from "../content/blockShape";
import { SUP_SUB_PATTERN } from "./ownFormsFromMarkdown";

// Nodes of our own, written by the handlers below.
interface LiteralMarker {
  type: "literalMarker";
  value: string;
}
declare module "mdast" {
  interface PhrasingContentMap {
    literalMarker: LiteralMarker;
  }
}

// Strikethrough's own rule escapes every "~" of the text; here a "~" is escaped only where it would pair up.
const gfm = gfmToMarkdown();
const extensions = gfm.extensions?.map((extension) => ({
  ...extension,
  unsafe: extension.unsafe?.filter((pattern) => pattern.character !== "~"),
}));

// The writer tries each of its escaping patterns on every text, yet a pattern only matches where its
// character occurs: each text is tried with the patterns of the characters it holds. The escapes are the
// same (a position's escape follows from all the patterns that match there, in any order), the searches
// far fewer, and most texts hold none of those characters.
const patternsByCharacter = new WeakMap<State, Map<string, Unsafe[]>>();

function patternsOf(state: State): Map<string, Unsafe[]> {
  let patterns = patternsByCharacter.get(state);
  if (patterns === undefined) {
    patterns = new Map();
    for (const pattern of state.unsafe) {
      const list = patterns.get(pattern.character);
      if (list === undefined) patterns.set(pattern.character, [pattern]);
      else list.push(pattern);
    }
    patternsByCharacter.set(state, patterns);
  }
  return patterns;
}

const text: Handle = (node: Text, parent, state, info) => {
  const siblings = (parent ? parent.children : []) as Nodes[];
  const index = state.indexStack[state.indexStack.length - 1];
  const value = info.before + node.value + info.after;
  const all = state.unsafe;
  const relevant: Unsafe[] = [];
  for (const [character, patterns] of patternsOf(state)) if (value.includes(character)) relevant.push(...patterns);
  state.unsafe = relevant;
  try {
    return state.safe(node.value, { ...info, afterNode: siblings[index + 1], beforeNode: siblings[index - 1] });
  } finally {
    state.unsafe = all;
  }
};

const options: Options = {
  bullet: "*",
  emphasis: "*",
  strong: "*",
  rule: "*",
  fence: "`",
  fences: true,
  listItemIndent: "one",
  // The HTML blocks written here (an empty paragraph's <br>, a toggle's <details> and </details>) end at a
  // blank line, and <br> cannot interrupt a paragraph: each stands between blank lines.
  join: [(left, right) => (left.type === "html" || right.type === "html" ? 1 : undefined)],
  extensions: extensions ?? [],
  handlers: {
    text,
    literalMarker: (node: LiteralMarker) => `\\${node.value}`,
  } as Options["handlers"],
};

type InlineItem = StyledText | { type: "link"; href: string; content: unknown[] } | Record<string, unknown>;

// Outer styles first, so that a run of items sharing a style is written inside one pair of markers.
const WRAPPING = ["bold", "italic", "strike", "underline", "subscript", "superscript"] as const;
type Wrapping = (typeof WRAPPING)[number];

// A text node joins the text node before it, as the reader's tree has them.
function append(nodes: PhrasingContent[], node: PhrasingContent): void {
  const last = nodes.length > 0 ? nodes[nodes.length - 1] : undefined;
  if (node.type === "text" && last?.type === "text")
    nodes[nodes.length - 1] = { type: "text", value: last.value + node.value };
  else nodes.push(node);
}

// The markers of ^x^, ~x~ and ~~x~~ that lie in plain text are escaped, so they stay text when read back.
// The reader keeps a footnote reference, [^label], and a definition, "[^label]: text", as text. Where the page
// defines a label, both are written as the footnote reference and definition they were.
const FOOTNOTE_REFERENCE = /\[\^([^\]\s^]+)\]/g;
const FOOTNOTE_DEFINITION = /^\[\^([^\]\s^]+)\]:[ \t]*/;
// The labels the page being written defines; set for the time of one writeMarkdown call.
let footnoteLabels: ReadonlySet<string> = new Set();

function appendEscaped(nodes: PhrasingContent[], text: string): void {
  if (footnoteLabels.size === 0 || !text.includes("[^")) {
    appendRun(nodes, text);
    return;
  }
  let last = 0;
  for (const match of text.matchAll(FOOTNOTE_REFERENCE)) {
    if (!footnoteLabels.has(match[1])) continue;
    if (match.index > last) appendRun(nodes, text.slice(last, match.index));
    nodes.push({ type: "footnoteReference", identifier: match[1].toLowerCase(), label: match[1] });
    last = match.index + match[0].length;
  }
  if (last < text.length) appendRun(nodes, text.slice(last));
}

function appendRun(nodes: PhrasingContent[], text: string): void {
  if (!text.includes("^") && !text.includes("~")) {
    append(nodes, { type: "text", value: text });
    return;
  }
  const positions = new Set<number>();
  for (const match of text.matchAll(SUP_SUB_PATTERN)) {
    positions.add(match.index);
    positions.add(match.index + match[0].length - 1);
  }
  for (const match of text.matchAll(/~~/g)) {
    positions.add(match.index);
    positions.add(match.index + 1);
  }
  let last = 0;
  for (const position of [...positions].sort((a, b) => a - b)) {
    if (position > last) append(nodes, { type: "text", value: text.slice(last, position) });
    nodes.push({ type: "literalMarker", value: text[position] });
    last = position + 1;
  }
  if (last < text.length) append(nodes, { type: "text", value: text.slice(last) });
}

// Text that ^x^ or ~x~ holds as read back: no space at either end, no marker of its own kind.
const MARKABLE = { superscript: /^[^\s^](?:[^^]*[^\s^])?$/, subscript: /^[^\s~](?:[^~]*[^\s~])?$/ };

class InlineWriter {
  constructor(private readonly inCell: boolean) {}

  phrasing(items: readonly InlineItem[]): PhrasingContent[] {
    const nodes: PhrasingContent[] = [];
    this.write(items, 0, items.length, 0, nodes);
    return nodes;
  }

  private leaf(item: StyledText, nodes: PhrasingContent[]): void {
    if (stylesOf(item).code === true) {
      nodes.push({ type: "inlineCode", value: item.text.replace(/\n/g, " ") });
      return;
    }
    if (!item.text.includes("\n")) {
      if (item.text !== "") appendEscaped(nodes, item.text);
      return;
    }
    item.text.split("\n").forEach((line, index) => {
      if (index > 0) nodes.push(this.inCell ? { type: "html", value: "<br>" } : { type: "break" });
      if (line !== "") appendEscaped(nodes, line);
    });
  }

  private wrap(style: Wrapping, children: PhrasingContent[], nodes: PhrasingContent[]): void {
    switch (style) {
      case "bold":
        nodes.push({ type: "strong", children });
        return;
      case "italic":
        nodes.push({ type: "emphasis", children });
        return;
      case "strike":
        nodes.push({ type: "delete", children });
        return;
      case "underline":
        nodes.push({ type: "html", value: "<u>" }, ...children, { type: "html", value: "</u>" });
        return;
      default: {
        // Plain text in markers is written as text, one run with its neighbours: the writer escapes it
        // once, and superscript costs no more to write than the text around it.
        // Around a link or other styles, or around text that begins or ends with a space or holds a marker of
        // its kind, ^x^ would not pair when read back: there the HTML element of the style is written, which holds
        // whatever lies inside it.
        const marker = style === "superscript" ? "^" : "~";
        const tag = style === "superscript" ? "sup" : "sub";
        const plain = children.every((child) => child.type === "text")
          ? children.map((child) => child.value).join("")
          : "";
        if (plain !== "" && MARKABLE[style].test(plain))
          append(nodes, { type: "text", value: marker + plain + marker });
        else nodes.push({ type: "html", value: `<${tag}>` }, ...children, { type: "html", value: `</${tag}>` });
      }
    }
  }

  /** Items from start to end; `written` holds the bits of the styles whose markers enclose them already. */
  private write(items: readonly InlineItem[], start: number, end: number, written: number, nodes: PhrasingContent[]) {
    let index = start;
    while (index < end) {
      const item = items[index];
      if (!isStyledText(item)) {
        this.other(item, nodes);
        index += 1;
        continue;
      }
      const bit = outerStyle(stylesOf(item), written);
      if (bit === 0) {
        this.leaf(item, nodes);
        index += 1;
        continue;
      }
      const style = WRAPPING[Math.log2(bit)];
      let runEnd = index + 1;
      while (runEnd < end) {
        const next = items[runEnd];
        if (!isStyledText(next) || stylesOf(next)[style] !== true) break;
        runEnd += 1;
      }
      const children: PhrasingContent[] = [];
      this.write(items, index, runEnd, written | bit, children);
      this.wrap(style, children, nodes);
      index = runEnd;
    }
  }

  private other(item: InlineItem, nodes: PhrasingContent[]): void {
    if (!isRecord(item)) return;
    if (item.type === "link" && typeof item.href === "string") {
      const content = Array.isArray(item.content) ? item.content : [];
      nodes.push({ type: "link", url: item.href, children: this.phrasing(mergeRuns(content)) });
    } else if (item.type === "pageLink") {
      const label = isRecord(item.props) && typeof item.props.label === "string" ? item.props.label : "";
      if (label !== "") appendEscaped(nodes, label);
    }
  }
}

/** The bit of the first style in WRAPPING order that is set and not yet written, or 0. */
function outerStyle(styles: Record<string, unknown>, written: number): number {
  for (let index = 0; index < WRAPPING.length; index++)
    if (styles[WRAPPING[index]] === true && (written & (1 << index)) === 0) return 1 << index;
  return 0;
}

function sameStyles(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  let keys = 0;
  for (const key in a) {
    if (a[key] === false) continue;
    if (a[key] !== b[key]) return false;
    keys += 1;
  }
  for (const key in b) if (b[key] !== false) keys -= 1;
  return keys === 0;
}

// Runs of the same styles are read back as one text, so they are written as one: a marker pair split over
// two runs is found and escaped.
function mergeRuns(items: readonly unknown[]): InlineItem[] {
  const merged: InlineItem[] = [];
  for (const item of items) {
    const last = merged.length > 0 ? merged[merged.length - 1] : undefined;
    if (isStyledText(item) && isStyledText(last) && sameStyles(stylesOf(last), stylesOf(item)))
      merged[merged.length - 1] = { type: "text", text: last.text + item.text, styles: stylesOf(last) };
    else if (isStyledText(item) || isRecord(item)) merged.push(item as InlineItem);
  }
  return merged;
}

const flowText = new InlineWriter(false);
const cellText = new InlineWriter(true);

function inlineOf(block: PageBlock, writer = flowText): PhrasingContent[] {
  return writer.phrasing(mergeRuns(inlineItemsOf(block.content)));
}

// A line break at either end of a paragraph has no Markdown form of its own (a backslash there is a
// literal one); as HTML it reads back as the break it is.
function withEdgeBreaks(children: PhrasingContent[]): PhrasingContent[] {
  const edge = (node: PhrasingContent | undefined) => node?.type === "break";
  if (!edge(children[0]) && !edge(children.at(-1))) return children;
  return children.map((node, index) =>
    node.type === "break" && (index === 0 || index === children.length - 1) ? { type: "html", value: "<br>" } : node,
  );
}

function paragraphOf(block: PageBlock): Paragraph {
  return { type: "paragraph", children: withEdgeBreaks(inlineOf(block)) };
}

function codeText(block: PageBlock): string {
  return inlineItemsOf(block.content)
    .map((item) => (isStyledText(item) ? item.text : ""))
    .join("");
}

const LIST_TYPES = new Set(["bulletListItem", "checkListItem", "numberedListItem"]);
const isOrdered = (block: PageBlock) => block.type === "numberedListItem";

function listItem(block: PageBlock): ListItem {
  const checked = block.type === "checkListItem" ? propsOf(block).checked === true : null;
  const children: BlockContent[] = [];
  const text = withEdgeBreaks(inlineOf(block));
  if (text.length > 0) children.push({ type: "paragraph", children: text });
  children.push(...(flow(childrenOf(block)) as BlockContent[]));
  return { type: "listItem", spread: false, checked, children };
}

const escapeHtml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// The tags the reader takes as styles, outer first.
const HTML_TAGS: [style: string, tag: string][] = [
  ["bold", "b"],
  ["italic", "i"],
  ["underline", "u"],
  ["strike", "s"],
  ["code", "code"],
  ["superscript", "sup"],
  ["subscript", "sub"],
];

/** Inline content as HTML, for a toggle's <summary>, where Markdown is not read. */
function inlineHtml(items: readonly InlineItem[]): string {
  return items
    .map((item) => {
      if (isStyledText(item)) {
        const styles = stylesOf(item);
        let html = escapeHtml(item.text).replace(/\n/g, "<br>");
        for (const [style, tag] of [...HTML_TAGS].reverse())
          if (styles[style] === true) html = `<${tag}>${html}</${tag}>`;
        return html;
      }
      if (item.type === "link" && typeof item.href === "string") {
        const content = Array.isArray(item.content) ? item.content : [];
        return `<a href="${escapeHtml(item.href).replace(/"/g, "&quot;")}">${inlineHtml(mergeRuns(content))}</a>`;
      }
      if (item.type === "pageLink" && isRecord(item.props) && typeof item.props.label === "string")
        return escapeHtml(item.props.label);
      return "";
    })
    .join("");
}

/**
 * A toggle item as a collapsible section: <details>, its text in <summary>, its children as Markdown, then
 * </details>. The reader folds the white space around a summary, so spaces at its ends are written as
 * references.
 */
function toggle(block: PageBlock): RootContent[] {
  const summary = inlineHtml(mergeRuns(inlineItemsOf(block.content))).replace(/^ +| +$/g, (spaces) =>
    "&#32;".repeat(spaces.length),
  );
  return [
    { type: "html", value: `<details>\n<summary>${summary}</summary>` },
    ...flow(childrenOf(block)),
    { type: "html", value: "</details>" },
  ];
}

const spanOf = (cell: unknown, name: "colspan" | "rowspan") => {
  const value = isRecord(cell) && isRecord(cell.props) ? cell.props[name] : undefined;
  return typeof value === "number" && value > 1 ? Math.floor(value) : 1;
};

/**
 * The rows' cells in their columns: a merged cell leaves out the places it covers, to the right and below,
 * which Markdown has no form for; they are written as empty cells, so every later cell keeps its column.
 */
function spannedGrid(rows: readonly unknown[][]): unknown[][] {
  const grid: unknown[][] = rows.map(() => []);
  const taken = rows.map(() => new Set<number>());
  rows.forEach((cells, row) => {
    let column = 0;
    for (const cell of cells) {
      while (taken[row].has(column)) column += 1;
      grid[row][column] = cell;
      for (let down = 0; down < spanOf(cell, "rowspan") && row + down < rows.length; down++)
        for (let across = 0; across < spanOf(cell, "colspan"); across++) taken[row + down].add(column + across);
      column += spanOf(cell, "colspan");
    }
    const width = Math.max(grid[row].length, ...[...taken[row]].map((place) => place + 1));
    for (let place = 0; place < width; place++) grid[row][place] ??= null;
  });
  return grid;
}

function table(block: PageBlock): Table | null {
  const content = block.content;
  if (!isRecord(content) || !Array.isArray(content.rows)) return null;
  const rows = spannedGrid(content.rows.filter(isRecord).map((row) => (Array.isArray(row.cells) ? row.cells : [])));
  const columns = Math.max(0, ...rows.map((cells) => cells.length));
  if (columns === 0) return null;
  const cell = (value: unknown): TableCell => {
    const items = inlineItemsOf(isRecord(value) ? value.content : value);
    return { type: "tableCell", children: cellText.phrasing(mergeRuns(items)) };
  };
  const alignmentOf = (value: unknown) => {
    const alignment = isRecord(value) && isRecord(value.props) ? value.props.textAlignment : undefined;
    return alignment === "center" || alignment === "right" ? alignment : null;
  };
  return {
    type: "table",
    align: Array.from({ length: columns }, (_, column) => alignmentOf(rows[0][column])),
    children: rows.map((cells) => ({
      type: "tableRow",
      children: Array.from({ length: columns }, (_, column) => cell(cells[column])),
    })),
  };
}

function fileLink(block: PageBlock): Paragraph | null {
  const props = propsOf(block);
  const url = typeof props.url === "string" ? props.url : "";
  if (url === "") return null;
  const name = typeof props.name === "string" && props.name !== "" ? props.name : url;
  return { type: "paragraph", children: [{ type: "link", url, children: [{ type: "text", value: name }] }] };
}

function single(block: PageBlock): RootContent[] {
  const props = propsOf(block);
  switch (block.type) {
    case "heading": {
      const level = typeof props.level === "number" ? Math.min(6, Math.max(1, props.level)) : 1;
      return [{ type: "heading", depth: level as 1 | 2 | 3 | 4 | 5 | 6, children: inlineOf(block) }];
    }
    case "quote": {
      const children: BlockContent[] = [];
      const text = inlineOf(block);
      if (text.length > 0) children.push({ type: "paragraph", children: text });
      children.push(...(flow(childrenOf(block)) as BlockContent[]));
      return [{ type: "blockquote", children }];
    }
    case "codeBlock": {
      const language = typeof props.language === "string" && props.language !== "" ? props.language : null;
      const code: Code = { type: "code", lang: language, value: codeText(block) };
      return [code];
    }
    case "table": {
      const node = table(block);
      return node ? [node] : [];
    }
    case "image": {
      const url = typeof props.url === "string" ? props.url : "";
      if (url === "") return [];
      const alt = typeof props.name === "string" ? props.name : "";
      const caption = typeof props.caption === "string" && props.caption !== "" ? props.caption : null;
      return [{ type: "paragraph", children: [{ type: "image", url, alt, title: caption }] }];
    }
    case "video":
    case "audio":
    case "file": {
      const node = fileLink(block);
      return node ? [node] : [];
    }
    case "divider":
      return [{ type: "thematicBreak" }];
    default: {
      const definition = footnoteDefinition(block);
      if (definition !== null) return [definition];
      const paragraph = paragraphOf(block);
      if (paragraph.children.length > 0) return [paragraph];
      // An empty paragraph is kept as a line of its own that reads back as one.
      return block.type === "paragraph" ? [{ type: "html", value: "<br>" }] : [];
    }
  }
}

/** The label a paragraph defines by beginning with "[^label]: ", or null. */
function definedLabel(block: PageBlock): string | null {
  if (block.type !== "paragraph" || !Array.isArray(block.content)) return null;
  const [first] = block.content;
  return isStyledText(first) ? (FOOTNOTE_DEFINITION.exec(first.text)?.[1] ?? null) : null;
}

function footnoteDefinition(block: PageBlock): FootnoteDefinition | null {
  const label = definedLabel(block);
  if (label === null) return null;
  const [first, ...rest] = block.content as StyledText[];
  const text = first.text.replace(FOOTNOTE_DEFINITION, "");
  const body = paragraphOf({ ...block, content: text === "" ? rest : [{ ...first, text }, ...rest] });
  return { type: "footnoteDefinition", identifier: label.toLowerCase(), label, children: [body] };
}

/** Blocks as Markdown tree nodes: list items gathered into lists, other blocks' children following them. */
function flow(blocks: readonly PageBlock[]): RootContent[] {
  const nodes: RootContent[] = [];
  let list: List | null = null;
  for (const block of blocks) {
    if (LIST_TYPES.has(block.type as string)) {
      const ordered = isOrdered(block);
      const start = propsOf(block).start;
      // A numbered item with a start of its own begins a list anew: the writer marks a list that follows
      // another with the other delimiter, so the two stay apart.
      if (list === null || list.ordered !== ordered || (ordered && typeof start === "number")) {
        list = {
          type: "list",
          ordered,
          spread: false,
          start: ordered && typeof start === "number" ? start : null,
          children: [],
        };
        nodes.push(list);
      }
      list.children.push(listItem(block));
      continue;
    }
    list = null;
    if (block.type === "toggleListItem") {
      nodes.push(...toggle(block));
      continue;
    }
    nodes.push(...single(block));
    if (block.type !== "quote") nodes.push(...flow(childrenOf(block)));
  }
  return nodes;
}

const isEmptyParagraph = (block: PageBlock) =>
  block.type === "paragraph" && childrenOf(block).length === 0 && paragraphOf(block).children.length === 0;

/**
 * Blocks (hints and visuals already expanded) as Markdown text. Empty paragraphs at the end are left out:
 * the editor keeps one of its own there.
 */
export function writeMarkdown(blocks: readonly PageBlock[]): string {
  let end = blocks.length;
  while (end > 0 && isEmptyParagraph(blocks[end - 1])) end -= 1;
  footnoteLabels = new Set(blocks.map(definedLabel).filter((label) => label !== null));
  try {
    const root: Root = { type: "root", children: flow(blocks.slice(0, end)) };
    return root.children.length === 0 ? "\n" : toMarkdown(root, options);
  } finally {
    footnoteLabels = new Set();
  }
}
