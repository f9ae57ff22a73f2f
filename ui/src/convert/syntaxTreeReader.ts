// Markdown text to page blocks, read from the syntax tree of a CommonMark and GFM parser. The blocks come out
// whole (ids, every property with its default, children), as the editor stores them. Pure: no editor, no
// DOM, so it runs in a worker too.
import type {
  Blockquote,
  FootnoteDefinition,
  Html,
  List,
  ListItem,
  Nodes,
  Paragraph,
  PhrasingContent,
  Root,
  RootContent,
  Table,
} from "mdast";
import { blockDefaults, styleDefaults } from "../content/blockDefaults";
import { type PageBlock, type StyledText, textItem } from "../content/blockShape";
import { allowedInline } from "../content/markRules";
import { linkOrText } from "../content/linkAddress";
import { isHintStyle } from "../content/hintStyles";
import { type HintRegion, withHintRegions } from "./hintRegions";
import { markdownPieces } from "./longTextPieces";
import { collectDefinitions, type ParseEnv } from "./markdownParser";
import { splitSupSub } from "./ownFormsFromMarkdown";
import { syntaxTreeOf } from "./syntaxTreeOfTokens";

/**
 * Deeper than this many levels the editor cannot show a nesting; what lies deeper joins the deepest level
 * as following siblings, so no text is lost and no block is added (a container that holds nothing but
 * deeper containers is left out there).
 */
export const MAX_NESTING = 100;

// An escaped "^" or "~" is a literal marker, never one half of a superscript or subscript. The reader keeps
// it as a private character while the markers are looked for, then puts the marker back.
const LITERAL_CARET = "\uFDD0";
const LITERAL_TILDE = "\uFDD1";

/** Text whose "^" and "~" are literal markers. */
const literal = (text: string) => text.replaceAll("^", LITERAL_CARET).replaceAll("~", LITERAL_TILDE);

/** Text whose footnote labels, [^label], defined or not, hold a literal caret, never half of a superscript. */
const footnoteCarets = (text: string) =>
  text.includes("[^") ? text.replace(/\[\^(?=[^\]\s]+\])/g, `[${LITERAL_CARET}`) : text;

/**
 * The parser's own tree of the text: CommonMark with GFM tables, strikethrough ("~~" only: a single "~" is
 * subscript in these pages), task items and autolinks. `env` holds the link definitions known beyond the text.
 */
export function parseMarkdownTree(text: string, env: ParseEnv = {}): Root {
  return syntaxTreeOf(text, env, literal);
}

type Styles = Record<string, true>;
interface LinkItem {
  type: "link";
  href: string;
  content: StyledText[];
}
type InlineItem = StyledText | LinkItem;
/** An image met in running text: the paragraph is cut there and the image becomes a block of its own. */
interface ImageMark {
  image: PageBlock;
}
/** Where an HTML <a href> opened: what follows up to its </a> becomes the link's text. */
interface HtmlLinkStart {
  htmlLink: string;
}
type Piece = InlineItem | ImageMark | HtmlLinkStart;

const blockProps = () => blockDefaults("paragraph");

function newBlock(type: string, props: Record<string, unknown>, content: unknown, children: PageBlock[] = []) {
  const block: PageBlock = { id: crypto.randomUUID(), type, props };
  if (content !== undefined) block.content = content;
  block.children = children;
  return block;
}

// The text of a link to a picture that has no alternative text.
const PICTURE_SIGN = "\u{1F5BC}";

/** A picture; the title of a Markdown image is its caption, as the writer puts it there. */
function imageBlock(url: string, alt: string, caption = ""): PageBlock {
  return newBlock("image", { ...blockDefaults("image"), name: alt, url, caption }, undefined);
}

const HTML_STYLES: Record<string, string> = {
  b: "bold",
  strong: "bold",
  i: "italic",
  em: "italic",
  u: "underline",
  s: "strike",
  del: "strike",
  strike: "strike",
  code: "code",
  sup: "superscript",
  sub: "subscript",
};

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === "#") {
      const code = name[1] === "x" || name[1] === "X" ? Number.parseInt(name.slice(2), 16) : Number(name.slice(1));
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

/** The visible text of raw HTML: tags and comments removed, entities decoded, white space folded. */
export function htmlText(html: string): string {
  const text = html.replace(/<!--[\s\S]*?-->/g, " ").replace(/<[^>]*>/g, " ");
  return decodeEntities(text).replace(/\s+/g, " ").trim();
}

const HTML_TAG = /^<(\/?)([a-z][a-z0-9-]*)\b[^>]*?(\/?)>$/i;

// A collapsible section, <details> with a <summary>, is a toggle item; the HTML blocks between it and its
// </details> are its children.
const DETAILS_OPEN = /^\s*<details\b[^>]*>\s*<summary\b[^>]*>([\s\S]*?)<\/summary\s*>([\s\S]*)$/i;
const DETAILS_CLOSE = /^\s*<\/details\s*>([\s\S]*)$/i;
const LINE_BREAK_ONLY = /^\s*<br\s*\/?>\s*$/i;
const HREF = /\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i;

/**
 * A summary's HTML as phrasing content: its tags as inline HTML, the text between them decoded. HTML knows
 * no ^x^ or ~x~, so its markers stay literal.
 */
function summaryPhrasing(html: string): PhrasingContent[] {
  const root: PhrasingContent[] = [];
  let into = root;
  for (const token of html.trim().split(/(<[^>]*>)/)) {
    if (token === "") continue;
    const tag = HTML_TAG.exec(token);
    if (tag === null) {
      into.push({ type: "text", value: literal(decodeEntities(token)) });
    } else if (tag[2].toLowerCase() === "a" && tag[1] === "" && into === root) {
      const href = HREF.exec(token);
      const link: PhrasingContent = {
        type: "link",
        url: decodeEntities(href?.[1] ?? href?.[2] ?? href?.[3] ?? ""),
        children: [],
      };
      root.push(link);
      into = link.children;
    } else if (tag[2].toLowerCase() === "a" && tag[1] === "/") {
      into = root;
    } else into.push({ type: "html", value: token });
  }
  return root;
}

// The editor lists a text's styles in the order of its marks.
const STYLE_ORDER = ["bold", "italic", "underline", "strike", "code", "superscript", "subscript"];

function inEditorOrder(styles: Styles): Styles {
  const ordered: Styles = {};
  for (const name of STYLE_ORDER) if (styles[name]) ordered[name] = true;
  return ordered;
}

class InlineReader {
  private html: Styles = {};

  /** Phrasing content as inline items and pictures. */
  readAll(nodes: readonly PhrasingContent[]): (InlineItem | ImageMark)[] {
    const out: Piece[] = [];
    this.read(nodes, {}, out);
    return out as (InlineItem | ImageMark)[];
  }

  private read(nodes: readonly PhrasingContent[], styles: Styles, out: Piece[]): void {
    const saved = this.html;
    const start = out.length;
    // The styles of HTML tags open around these nodes (<sup> around a link, <u> around bold) hold inside.
    const inherited = { ...styles, ...saved };
    this.html = {};
    for (const node of nodes) this.node(node, inherited, out);
    this.html = saved;
    // An <a> never closed is no link: its text stays as text.
    for (let index = out.length - 1; index >= start; index--) if ("htmlLink" in out[index]) out.splice(index, 1);
  }

  private text(value: string, styles: Styles, out: Piece[]): void {
    if (value !== "") out.push(textItem(value, inEditorOrder({ ...styles, ...this.html })));
  }

  private link(url: string, children: readonly PhrasingContent[], styles: Styles, out: Piece[]): void {
    const inner: Piece[] = [];
    // An address shown as its own link's text (an autolink) is taken as it is: no ^x^ or ~x~ in it.
    const [only] = children;
    const address =
      children.length === 1 && only.type === "text" && (only.value === url || `mailto:${only.value}` === url);
    this.read(address ? [{ type: "text", value: literal(only.value) }] : children, styles, inner);
    this.linkOf(url, inner, styles, out);
  }

  /** A link holding the pieces read as its text; its pictures follow it as blocks. */
  private linkOf(url: string, inner: readonly Piece[], styles: Styles, out: Piece[]): void {
    const content: StyledText[] = [];
    const images: ImageMark[] = [];
    for (const piece of inner) {
      if ("image" in piece) images.push(piece);
      else if ("htmlLink" in piece) continue;
      else if (piece.type === "text") content.push(piece);
      else content.push(...piece.content);
    }
    // A link around pictures alone (a badge) keeps its address, with the pictures' text as its own.
    if (content.length === 0 && images.length > 0) {
      const names = images.map(({ image }) => (image.props as { name: string }).name || PICTURE_SIGN);
      content.push(textItem(literal(names.join(" ")), inEditorOrder(styles)));
    }
    if (content.length > 0) out.push(...linkOrText(url, content));
    out.push(...images);
  }

  private node(node: PhrasingContent, styles: Styles, out: Piece[]): void {
    switch (node.type) {
      case "text":
        this.text(footnoteCarets(node.value.replace(/[ \t]*\n[ \t]*/g, " ")), styles, out);
        return;
      case "break":
        this.text("\n", styles, out);
        return;
      case "inlineCode":
        this.text(node.value.replace(/\n/g, " "), { ...styles, code: true }, out);
        return;
      case "emphasis":
        this.read(node.children, { ...styles, italic: true }, out);
        return;
      case "strong":
        this.read(node.children, { ...styles, bold: true }, out);
        return;
      case "delete":
        this.read(node.children, { ...styles, strike: true }, out);
        return;
      case "link":
        this.link(node.url, node.children, styles, out);
        return;
      case "image":
        out.push({ image: imageBlock(node.url, node.alt ?? "", node.title ?? "") });
        return;
      case "html":
        this.inlineHtml(node, styles, out);
        return;
      case "footnoteReference":
        // A reference is its own text: its caret is no half of a superscript.
        this.text(literal(`[^${node.label ?? node.identifier}]`), styles, out);
        return;
    }
  }

  // <a href="…"> opens a link that </a> closes; an <a> without an address is no link.
  private htmlLink(html: string, closing: boolean, styles: Styles, out: Piece[]): void {
    if (!closing) {
      const href = HREF.exec(html);
      const url = href?.[1] ?? href?.[2] ?? href?.[3];
      if (url !== undefined) out.push({ htmlLink: decodeEntities(url) });
      return;
    }
    let start = out.length - 1;
    while (start >= 0 && !("htmlLink" in out[start])) start--;
    if (start < 0) return;
    const { htmlLink } = out[start] as HtmlLinkStart;
    const inner = out.splice(start);
    this.linkOf(htmlLink, inner.slice(1), styles, out);
  }

  // Inline HTML keeps its meaning where the page has one (line breaks, emphasis, superscript...); other
  // tags are dropped, their text stays.
  private inlineHtml(node: Html, styles: Styles, out: Piece[]): void {
    const tag = HTML_TAG.exec(node.value.trim());
    if (tag === null) {
      this.text(htmlText(node.value), styles, out);
      return;
    }
    const name = tag[2].toLowerCase();
    if (name === "a" && tag[3] !== "/") {
      this.htmlLink(node.value, tag[1] === "/", styles, out);
      return;
    }
    if (name === "br") {
      this.text("\n", styles, out);
      return;
    }
    const style = HTML_STYLES[name];
    if (style === undefined || tag[3] === "/") return;
    if (tag[1] === "/") {
      const { [style]: _, ...rest } = this.html;
      this.html = rest as Styles;
    } else this.html = { ...this.html, [style]: true };
  }
}

function sameStyles(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

/** Appends the items one by one: a list of a million blocks spread into one call overflows the engine's stack. */
function append<T>(into: T[], items: readonly T[]): void {
  for (const item of items) into.push(item);
}

const restoreMarkers = (text: string) =>
  text.includes(LITERAL_CARET) || text.includes(LITERAL_TILDE)
    ? text.replaceAll(LITERAL_CARET, "^").replaceAll(LITERAL_TILDE, "~")
    : text;

// Adjacent runs of the same styles are one run, as in the editor; then ^x^ and ~x~ become superscript and
// subscript outside code, and escaped markers become literal ones.
function finishText(items: readonly StyledText[]): StyledText[] {
  const merged: StyledText[] = [];
  for (const item of items) {
    const last = merged.at(-1);
    if (last !== undefined && sameStyles(last.styles, item.styles))
      merged[merged.length - 1] = textItem(last.text + item.text, last.styles);
    else merged.push(item);
  }
  return merged.flatMap((item) => {
    const split = item.styles.code === true || !/[\^~]/.test(item.text) ? null : splitSupSub(item.text, item.styles);
    return (split ?? [item]).map((part) => {
      const text = restoreMarkers(part.text);
      return text === part.text ? part : textItem(text, part.styles);
    });
  });
}

function finishInline(items: readonly InlineItem[]): InlineItem[] {
  const result: InlineItem[] = [];
  let run: StyledText[] = [];
  for (const item of items) {
    if (item.type === "text") run.push(item);
    else {
      append(result, finishText(run));
      result.push({ ...item, content: finishText(item.content) });
      run = [];
    }
  }
  append(result, finishText(run));
  // Code that sits in a link or beside other styles gives way to them, as the editor would refuse it.
  return allowedInline(result) as InlineItem[];
}

const isBlank = (items: readonly InlineItem[]) =>
  items.every((item) => item.type === "text" && item.text.trim() === "");

/** The block type and props of a list's item: a check item, a bullet item or a numbered one. */
function itemBlock(list: List, item: ListItem, index: number) {
  if (typeof item.checked === "boolean")
    return { type: "checkListItem", props: { ...blockProps(), checked: item.checked } };
  if (!list.ordered) return { type: "bulletListItem", props: blockProps() };
  const start = index === 0 && typeof list.start === "number" && list.start !== 1 ? { start: list.start } : {};
  return { type: "numberedListItem", props: { ...blockProps(), ...start } };
}

/**
 * Where each collapsible section of a list of nodes closes: the index of the </details> block that ends each
 * <details> block with a summary that is not closed in its own block, sections nesting as tags do.
 */
function detailsClosers(nodes: readonly (RootContent | Nodes | HintRegion)[]): Map<number, number> {
  const closers = new Map<number, number>();
  const open: number[] = [];
  nodes.forEach((node, index) => {
    if (node.type !== "html") return;
    const opening = DETAILS_OPEN.exec(node.value);
    if (opening !== null) {
      if (opening[2].search(/<\/details\s*>/i) < 0) open.push(index);
    } else if (DETAILS_CLOSE.test(node.value)) {
      const opener = open.pop();
      if (opener !== undefined) closers.set(opener, index);
    }
  });
  return closers;
}

/**
 * Past the deepest level, a container that only wraps deeper ones holds nothing once they follow it: it is
 * left out, so that thousands of nested quotes do not become thousands of empty blocks.
 */
const isWrapper = (content: readonly unknown[], rest: readonly PageBlock[], others: readonly unknown[]) =>
  content.length === 0 && rest.length === 0 && others.length > 0;

/** A footnote definition as its label before the text of its first paragraph, and its other blocks. */
function footnoteParts(node: FootnoteDefinition): { lead: Paragraph; rest: RootContent[] } {
  const label: PhrasingContent = { type: "text", value: literal(`[^${node.label ?? node.identifier}]: `) };
  const [first, ...others] = node.children;
  return first?.type === "paragraph"
    ? { lead: { type: "paragraph", children: [label, ...first.children] }, rest: others }
    : { lead: { type: "paragraph", children: [label] }, rest: node.children };
}

class BlockReader {
  private readonly inline = new InlineReader();

  /** Phrasing content as runs of inline items cut at images. */
  private pieces(nodes: readonly PhrasingContent[]): (InlineItem[] | PageBlock)[] {
    const pieces = this.inline.readAll(nodes);
    const parts: (InlineItem[] | PageBlock)[] = [];
    let run: InlineItem[] = [];
    for (const piece of pieces) {
      if ("image" in piece) {
        if (!isBlank(run)) parts.push(finishInline(run));
        parts.push(piece.image);
        run = [];
      } else run.push(piece);
    }
    if (!isBlank(run) || parts.length === 0) parts.push(finishInline(run));
    return parts;
  }

  /**
   * Text without blocks of its own (a table cell): a picture becomes a link to it, its alternative text the
   * link's text, taken as it is; a picture without one is shown as a picture sign, so its address stays an
   * address and adds no words to the text.
   */
  private cellContent(nodes: readonly PhrasingContent[]): InlineItem[] {
    const pieces = this.inline.readAll(nodes);
    return finishInline(
      pieces.flatMap((piece) => {
        if (!("image" in piece)) return [piece];
        const { name, url } = piece.image.props as { name: string; url: string };
        return linkOrText(url, [textItem(name === "" ? PICTURE_SIGN : literal(name))]);
      }),
    );
  }

  private paragraph(node: Paragraph, type = "paragraph", props = blockProps): PageBlock[] {
    const parts = this.pieces(node.children);
    if (parts.length === 1 && Array.isArray(parts[0]) && isBlank(parts[0]) && type === "paragraph") return [];
    return parts.map((part) => (Array.isArray(part) ? newBlock(type, props(), part) : part));
  }

  /** A container's first paragraph as text, the blocks that paragraph holds besides, and its other nodes. */
  private lead(nodes: readonly RootContent[]) {
    let content: unknown[] = [];
    let rest: PageBlock[] = [];
    let others = withHintRegions(nodes);
    const first = others[0];
    if (first?.type === "paragraph") {
      const parts = this.pieces(first.children);
      if (Array.isArray(parts[0])) content = parts.shift() as InlineItem[];
      rest = parts as PageBlock[];
      others = others.slice(1);
    }
    return { content, rest, others };
  }

  /** A block holding the first paragraph as its text and the rest as its children (list items, quotes). */
  private container(
    type: string,
    props: Record<string, unknown>,
    nodes: readonly RootContent[],
    depth: number,
  ): PageBlock[] {
    const { content, rest, others } = this.lead(nodes);
    if (depth + 1 < MAX_NESTING) {
      const children = [...rest, ...this.flow(others, depth + 1)];
      return [newBlock(type, props, content, children)];
    }
    const own = isWrapper(content, rest, others) ? [] : [newBlock(type, props, content)];
    return [...own, ...rest, ...this.flatFlow(others, depth)];
  }

  /**
   * Past the deepest level every container's blocks follow it as siblings. They are walked with a stack of
   * their own, so that no depth of nesting in the text deepens the call stack (thousands of nested quotes or
   * list items overflowed it).
   */
  private flatFlow(nodes: readonly (RootContent | HintRegion)[], depth: number): PageBlock[] {
    // A list item or quote met past the deepest level, its block type and props already known.
    interface Held {
      held: true;
      type: string;
      props: Record<string, unknown>;
      children: RootContent[];
    }
    const blocks: PageBlock[] = [];
    const stack: (RootContent | HintRegion | Held)[] = [...nodes].reverse();
    while (stack.length > 0) {
      const node = stack.pop() as RootContent | HintRegion | Held;
      if (node.type === "footnoteDefinition") {
        const { lead, rest } = footnoteParts(node as FootnoteDefinition);
        blocks.push(...this.paragraph(lead));
        for (let index = rest.length - 1; index >= 0; index--) stack.push(rest[index]);
        continue;
      }
      if (node.type === "list") {
        const list = node as List;
        for (let index = list.children.length - 1; index >= 0; index--)
          stack.push({
            held: true,
            ...itemBlock(list, list.children[index], index),
            children: list.children[index].children,
          });
        continue;
      }
      const held: Held | null =
        node.type === "blockquote"
          ? { held: true, type: "quote", props: blockDefaults("quote"), children: (node as Blockquote).children }
          : "held" in node
            ? node
            : null;
      if (held === null) {
        append(blocks, this.flow([node as RootContent | HintRegion], depth));
        continue;
      }
      const { content, rest, others } = this.lead(held.children);
      if (!isWrapper(content, rest, others)) blocks.push(newBlock(held.type, held.props, content), ...rest);
      for (let index = others.length - 1; index >= 0; index--) stack.push(others[index]);
    }
    return blocks;
  }

  private list(node: List, depth: number): PageBlock[] {
    return node.children.flatMap((item: ListItem, index) => {
      const { type, props } = itemBlock(node, item, index);
      return this.container(type, props, item.children, depth);
    });
  }

  private quote(node: Blockquote, depth: number): PageBlock[] {
    return this.container("quote", blockDefaults("quote"), node.children, depth);
  }

  private table(node: Table): PageBlock[] {
    const alignment = node.align ?? [];
    const rows = node.children.map((row) => ({
      cells: row.children.map((cell, column) => ({
        type: "tableCell",
        content: this.cellContent(cell.children),
        props: {
          ...styleDefaults(),
          colspan: 1,
          rowspan: 1,
          ...(alignment[column] && { textAlignment: alignment[column] }),
        },
      })),
    }));
    const columns = Math.max(0, ...rows.map((row) => row.cells.length));
    const content = { type: "tableContent", columnWidths: Array(columns).fill(null), headerRows: 1, rows };
    return [newBlock("table", blockDefaults("table"), content)];
  }

  /**
   * The toggle item that nodes[start], a <details> block, opens, and the index after its </details>; null
   * when it has no summary or is never closed.
   */
  private details(
    nodes: readonly (RootContent | Nodes | HintRegion)[],
    start: number,
    depth: number,
    closers: ReadonlyMap<number, number>,
  ) {
    const first = nodes[start];
    const opening = first.type === "html" ? DETAILS_OPEN.exec(first.value) : null;
    if (opening === null) return null;
    const text = (html: string) => {
      const value = htmlText(html);
      return value === "" ? [] : [newBlock("paragraph", blockProps(), [textItem(value)])];
    };
    // A summary holds no pictures (an <img> tag is no Markdown image), so it is one run of text.
    const content = this.pieces(summaryPhrasing(opening[1]))[0] as InlineItem[];
    const toggle = (body: PageBlock[], after: PageBlock[]): PageBlock[] =>
      depth + 1 < MAX_NESTING
        ? [newBlock("toggleListItem", blockProps(), content, body), ...after]
        : [newBlock("toggleListItem", blockProps(), content), ...body, ...after];
    const closedAt = opening[2].search(/<\/details\s*>/i);
    if (closedAt >= 0) {
      const after = DETAILS_CLOSE.exec(opening[2].slice(closedAt))?.[1] ?? "";
      return { blocks: toggle(text(opening[2].slice(0, closedAt)), text(after)), next: start + 1 };
    }
    const end = closers.get(start);
    if (end === undefined) return null;
    // Past the deepest level the body's blocks and the closing tag are read on as what follows the toggle.
    if (depth + 1 >= MAX_NESTING) return { blocks: toggle(text(opening[2]), []), next: start + 1 };
    const closing = DETAILS_CLOSE.exec((nodes[end] as Html).value)?.[1] ?? "";
    const body = [...text(opening[2]), ...this.flow(nodes.slice(start + 1, end), depth + 1)];
    return { blocks: toggle(body, text(closing)), next: end + 1 };
  }

  /** A hint from a region: the text of its paragraphs becomes the hint's lines, its other blocks its children. */
  private hint(region: HintRegion, depth: number): PageBlock {
    const content: unknown[] = [];
    const children: PageBlock[] = [];
    let paragraphs = 0;
    for (const block of this.flow(region.children, depth + 1)) {
      // An empty paragraph is a block of the hint's, not an empty line of its text.
      if (block.type === "paragraph" && Array.isArray(block.content) && block.content.length > 0) {
        if (paragraphs > 0) content.push(textItem("\n"));
        append(content, block.content);
        append(children, block.children as PageBlock[]);
        paragraphs += 1;
      } else children.push(block);
    }
    return newBlock("hint", { style: isHintStyle(region.style) ? region.style : "info" }, content, children);
  }

  flow(container: readonly (RootContent | Nodes | HintRegion)[], depth: number): PageBlock[] {
    const blocks: PageBlock[] = [];
    const nodes = withHintRegions(container as RootContent[]);
    let closers: ReadonlyMap<number, number> | null = null;
    for (let index = 0; index < nodes.length; index++) {
      const node = nodes[index];
      switch (node.type) {
        case "hintRegion":
          blocks.push(this.hint(node, depth));
          break;
        case "paragraph":
          append(blocks, this.paragraph(node));
          break;
        case "heading": {
          const level = node.depth;
          blocks.push(
            ...this.paragraph({ type: "paragraph", children: node.children }, "heading", () => ({
              ...blockProps(),
              level,
              isToggleable: false,
            })),
          );
          break;
        }
        case "list":
          append(blocks, this.list(node, depth));
          break;
        case "blockquote":
          append(blocks, this.quote(node, depth));
          break;
        case "code":
          blocks.push(
            newBlock("codeBlock", { language: node.lang ?? "text" }, node.value === "" ? [] : [textItem(node.value)]),
          );
          break;
        case "table":
          blocks.push(...this.table(node));
          break;
        case "thematicBreak":
          blocks.push(newBlock("divider", {}, undefined));
          break;
        case "html": {
          closers ??= detailsClosers(nodes);
          const toggle = this.details(nodes, index, depth, closers);
          if (toggle !== null) {
            append(blocks, toggle.blocks);
            index = toggle.next - 1;
            break;
          }
          if (LINE_BREAK_ONLY.test(node.value)) {
            blocks.push(newBlock("paragraph", blockProps(), []));
            break;
          }
          blocks.push(...(htmlTable(node.value) ?? htmlFlow(node.value)));
          break;
        }
        case "footnoteDefinition": {
          // Its blocks follow its label as siblings, but it counts as a level: definitions inside definitions
          // are read past the deepest level with the stack of flatFlow.
          const { lead, rest } = footnoteParts(node);
          const after = depth + 1 < MAX_NESTING ? this.flow(rest, depth + 1) : this.flatFlow(rest, depth);
          append(blocks, this.paragraph(lead));
          append(blocks, after);
          break;
        }
        default:
          break;
      }
    }
    return blocks;
  }
}

const IMG_TAG = /(<img\b[^>]*>)/i;
const attribute = (tag: string, name: string) => {
  const found = new RegExp(`\\b${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)'|([^\\s>]+))`, "i").exec(tag);
  const value = found?.[1] ?? found?.[2] ?? found?.[3];
  return value === undefined ? undefined : decodeEntities(value);
};

/** An HTML block as its text and its pictures, in the order they stand. */
function htmlFlow(html: string): PageBlock[] {
  return html.split(IMG_TAG).flatMap((part, index) => {
    if (index % 2 === 1) {
      const url = attribute(part, "src");
      return url === undefined ? [] : [imageBlock(url, attribute(part, "alt") ?? "")];
    }
    const text = htmlText(part);
    return text === "" ? [] : [newBlock("paragraph", blockProps(), [textItem(text)])];
  });
}

const ROW = /<tr\b[^>]*>([\s\S]*?)<\/tr\s*>/gi;
const CELL = /<(t[dh])\b[^>]*>([\s\S]*?)<\/t[dh]\s*>/gi;

const tableCell = (text: string) => ({
  type: "tableCell",
  content: text === "" ? [] : [textItem(text)],
  props: { ...styleDefaults(), colspan: 1, rowspan: 1 },
});

/**
 * A whole HTML table as a table block of its cells' text, or null when the block holds none. Every row gets
 * as many cells as the widest, as a Markdown table's rows do.
 */
function htmlTable(html: string): PageBlock[] | null {
  if (!/^\s*<table\b/i.test(html) || !/<\/table\s*>\s*$/i.test(html)) return null;
  const found = [...html.matchAll(ROW)].map((row) => [...row[1].matchAll(CELL)]);
  const columns = Math.max(0, ...found.map((cells) => cells.length));
  if (columns === 0) return null;
  const header = found[0].length > 0 && found[0].every(([, kind]) => kind.toLowerCase() === "th");
  const rows = found.map((cells) => ({
    cells: Array.from({ length: columns }, (_, column) => tableCell(cells[column] ? htmlText(cells[column][2]) : "")),
  }));
  const content = {
    type: "tableContent",
    columnWidths: Array(columns).fill(null),
    ...(header ? { headerRows: 1 } : {}),
    rows,
  };
  return [newBlock("table", blockDefaults("table"), content)];
}

/**
 * What a reader hands each run of blocks to once it has read them, giving what is kept in their place: a long
 * text's blocks need not all be held at once.
 */
export type KeepBlocks<T> = (blocks: PageBlock[]) => T[];

/**
 * The readers' default: the blocks themselves, which is what their `T` defaults to; a caller that names another
 * `T` passes its own `keep`.
 */
export const keepAll = <T>(blocks: PageBlock[]) => blocks as T[];

/**
 * The pieces of one Markdown text as page blocks, each piece's blocks handed to `keep` once read. Link
 * definitions hold in all of them: a link may refer to one that a later piece holds, so the definitions of
 * every piece are known before the first is read, and the first definition of a label wins.
 */
export function readMarkdownPieces<T = PageBlock>(pieces: readonly string[], keep: KeepBlocks<T> = keepAll): T[] {
  const env: ParseEnv = {};
  if (pieces.length > 1) for (const piece of pieces) if (piece.includes("]:")) collectDefinitions(piece, env);
  const reader = new BlockReader();
  return pieces.flatMap((piece) => keep(reader.flow(parseMarkdownTree(piece, env).children, 0)));
}

/** Markdown text (without hint regions) as page blocks; a long text is read in pieces. */
export function readMarkdown<T = PageBlock>(text: string, keep: KeepBlocks<T> = keepAll): T[] {
  return readMarkdownPieces(markdownPieces(text), keep);
}
