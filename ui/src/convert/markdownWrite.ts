// Page blocks to Markdown text, written through a syntax tree by a CommonMark and GFM writer, which escapes
// exactly what would otherwise read as Markdown and indents what a list item or quote holds. Superscript and
// subscript are written as ^x^ and ~x~, page links as their label. Pure: no editor, no DOM.
import type {
  BlockContent,
  Code,
  List,
  ListItem,
  Paragraph,
  PhrasingContent,
  Root,
  RootContent,
  Table,
  TableCell,
} from "mdast";
import { gfmToMarkdown } from "mdast-util-gfm";
import { type Handle, type Options, toMarkdown } from "mdast-util-to-markdown";
import { isRecord } from "../lib/json";
import { childrenOf, isStyledText, type PageBlock, propsOf, type StyledText, stylesOf } from "../content/blockShape";
import { SUP_SUB_PATTERN } from "./markdownImport";

// Nodes of our own, written by the handlers below.
interface Marked {
  type: "superscript" | "subscript";
  children: PhrasingContent[];
}
interface LiteralMarker {
  type: "literalMarker";
  value: string;
}
declare module "mdast" {
  interface PhrasingContentMap {
    superscript: Marked;
    subscript: Marked;
    literalMarker: LiteralMarker;
  }
}

const marked =
  (marker: string): Handle =>
  (node: Marked, _parent, state, info) =>
    marker + state.containerPhrasing(node as never, { ...info, before: marker, after: marker }) + marker;

// Strikethrough's own rule escapes every "~" of the text; here a "~" is escaped only where it would pair up.
const gfm = gfmToMarkdown();
const extensions = gfm.extensions?.map((extension) => ({
  ...extension,
  unsafe: extension.unsafe?.filter((pattern) => pattern.character !== "~"),
}));

const options: Options = {
  bullet: "*",
  emphasis: "*",
  strong: "*",
  rule: "*",
  fence: "`",
  fences: true,
  listItemIndent: "one",
  extensions: extensions ?? [],
  handlers: {
    superscript: marked("^"),
    subscript: marked("~"),
    literalMarker: (node: LiteralMarker) => `\\${node.value}`,
  } as Options["handlers"],
};

type InlineItem = StyledText | { type: "link"; href: string; content: unknown[] } | Record<string, unknown>;

// Outer styles first, so that a run of items sharing a style is written inside one pair of markers.
const WRAPPING = ["bold", "italic", "strike", "underline", "subscript", "superscript"] as const;
type Wrapping = (typeof WRAPPING)[number];

// The markers of ^x^, ~x~ and ~~x~~ that lie in plain text are escaped, so they stay text when read back.
function escapedMarkers(text: string): PhrasingContent[] {
  if (!text.includes("^") && !text.includes("~")) return [{ type: "text", value: text }];
  const positions = new Set<number>();
  for (const match of text.matchAll(SUP_SUB_PATTERN)) {
    positions.add(match.index);
    positions.add(match.index + match[0].length - 1);
  }
  for (const match of text.matchAll(/~~/g)) {
    positions.add(match.index);
    positions.add(match.index + 1);
  }
  if (positions.size === 0) return [{ type: "text", value: text }];
  const nodes: PhrasingContent[] = [];
  let last = 0;
  for (const position of [...positions].sort((a, b) => a - b)) {
    if (position > last) nodes.push({ type: "text", value: text.slice(last, position) });
    nodes.push({ type: "literalMarker", value: text[position] });
    last = position + 1;
  }
  if (last < text.length) nodes.push({ type: "text", value: text.slice(last) });
  return nodes;
}

// Neighbouring text nodes as one, as the reader's tree has them.
function joinedText(nodes: readonly PhrasingContent[]): PhrasingContent[] {
  const joined: PhrasingContent[] = [];
  for (const node of nodes) {
    const last = joined.at(-1);
    if (node.type === "text" && last?.type === "text")
      joined[joined.length - 1] = { type: "text", value: last.value + node.value };
    else joined.push(node);
  }
  return joined;
}

class InlineWriter {
  constructor(private readonly inCell: boolean) {}

  private leaf(item: StyledText): PhrasingContent[] {
    if (stylesOf(item).code === true) return [{ type: "inlineCode", value: item.text.replace(/\n/g, " ") }];
    const nodes: PhrasingContent[] = [];
    item.text.split("\n").forEach((line, index) => {
      if (index > 0) nodes.push(this.inCell ? { type: "html", value: "<br>" } : { type: "break" });
      if (line !== "") nodes.push(...escapedMarkers(line));
    });
    return nodes;
  }

  private wrap(style: Wrapping, children: PhrasingContent[]): PhrasingContent[] {
    switch (style) {
      case "bold":
        return [{ type: "strong", children }];
      case "italic":
        return [{ type: "emphasis", children }];
      case "strike":
        return [{ type: "delete", children }];
      case "underline":
        return [{ type: "html", value: "<u>" }, ...children, { type: "html", value: "</u>" }];
      default: {
        // Plain text in markers is written as text, one run with its neighbours: the writer escapes it
        // once, and superscript costs no more to write than the text around it.
        const marker = style === "superscript" ? "^" : "~";
        if (children.every((child) => child.type === "text"))
          return [{ type: "text", value: marker + children.map((child) => child.value).join("") + marker }];
        return [{ type: style, children }];
      }
    }
  }

  phrasing(items: readonly InlineItem[]): PhrasingContent[] {
    return joinedText(this.nodes(items));
  }

  private nodes(items: readonly InlineItem[]): PhrasingContent[] {
    const nodes: PhrasingContent[] = [];
    let index = 0;
    while (index < items.length) {
      const item = items[index];
      if (!isStyledText(item)) {
        nodes.push(...this.other(item));
        index += 1;
        continue;
      }
      const styles = stylesOf(item);
      const style = WRAPPING.find((name) => styles[name] === true);
      if (style === undefined) {
        nodes.push(...this.leaf(item));
        index += 1;
        continue;
      }
      let end = index;
      const run: StyledText[] = [];
      while (end < items.length) {
        const next = items[end];
        if (!isStyledText(next) || stylesOf(next)[style] !== true) break;
        const { [style]: _, ...rest } = stylesOf(next);
        run.push({ type: "text", text: next.text, styles: rest });
        end += 1;
      }
      nodes.push(...this.wrap(style, this.phrasing(run)));
      index = end;
    }
    return nodes;
  }

  private other(item: InlineItem): PhrasingContent[] {
    if (!isRecord(item)) return [];
    if (item.type === "link" && typeof item.href === "string") {
      const content = Array.isArray(item.content) ? item.content : [];
      return [{ type: "link", url: item.href, children: this.phrasing(mergeRuns(content)) }];
    }
    if (item.type === "pageLink") {
      const label = isRecord(item.props) && typeof item.props.label === "string" ? item.props.label : "";
      return label === "" ? [] : escapedMarkers(label);
    }
    return [];
  }
}

function sameStyles(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a).filter((key) => a[key] !== false);
  return (
    keys.length === Object.keys(b).filter((key) => b[key] !== false).length && keys.every((key) => a[key] === b[key])
  );
}

// Runs of the same styles are read back as one text, so they are written as one: a marker pair split over
// two runs is found and escaped.
function mergeRuns(items: readonly unknown[]): InlineItem[] {
  const merged: InlineItem[] = [];
  for (const item of items) {
    const last = merged.at(-1);
    if (isStyledText(item) && isStyledText(last) && sameStyles(stylesOf(last), stylesOf(item)))
      merged[merged.length - 1] = { type: "text", text: last.text + item.text, styles: stylesOf(last) };
    else if (isStyledText(item) || isRecord(item)) merged.push(item as InlineItem);
  }
  return merged;
}

const flowText = new InlineWriter(false);
const cellText = new InlineWriter(true);

function inlineOf(block: PageBlock, writer = flowText): PhrasingContent[] {
  return Array.isArray(block.content) ? writer.phrasing(mergeRuns(block.content)) : [];
}

function paragraphOf(block: PageBlock): Paragraph {
  return { type: "paragraph", children: inlineOf(block) };
}

function codeText(block: PageBlock): string {
  if (typeof block.content === "string") return block.content;
  if (!Array.isArray(block.content)) return "";
  return block.content.map((item) => (isStyledText(item) ? item.text : "")).join("");
}

const LIST_TYPES = new Set(["bulletListItem", "checkListItem", "toggleListItem", "numberedListItem"]);
const isOrdered = (block: PageBlock) => block.type === "numberedListItem";

function listItem(block: PageBlock): ListItem {
  const checked = block.type === "checkListItem" ? propsOf(block).checked === true : null;
  const children: BlockContent[] = [];
  const text = inlineOf(block);
  if (text.length > 0) children.push({ type: "paragraph", children: text });
  children.push(...(flow(childrenOf(block)) as BlockContent[]));
  return { type: "listItem", spread: false, checked, children };
}

function table(block: PageBlock): Table | null {
  const content = block.content;
  if (!isRecord(content) || !Array.isArray(content.rows)) return null;
  const rows = content.rows.filter(isRecord).map((row) => (Array.isArray(row.cells) ? row.cells : []));
  const columns = Math.max(0, ...rows.map((cells) => cells.length));
  if (columns === 0) return null;
  const cell = (value: unknown): TableCell => {
    const items = Array.isArray(value) ? value : isRecord(value) && Array.isArray(value.content) ? value.content : [];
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
      const paragraph = paragraphOf(block);
      return paragraph.children.length > 0 ? [paragraph] : [];
    }
  }
}

/** Blocks as Markdown tree nodes: list items gathered into lists, other blocks' children following them. */
function flow(blocks: readonly PageBlock[]): RootContent[] {
  const nodes: RootContent[] = [];
  let list: List | null = null;
  for (const block of blocks) {
    if (LIST_TYPES.has(block.type as string)) {
      const ordered = isOrdered(block);
      if (list === null || list.ordered !== ordered) {
        const start = propsOf(block).start;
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
    nodes.push(...single(block));
    if (block.type !== "quote") nodes.push(...flow(childrenOf(block)));
  }
  return nodes;
}

/** Blocks (hints and visuals already expanded) as Markdown text. */
export function writeMarkdown(blocks: readonly PageBlock[]): string {
  const root: Root = { type: "root", children: flow(blocks) };
  return root.children.length === 0 ? "\n" : toMarkdown(root, options);
}
