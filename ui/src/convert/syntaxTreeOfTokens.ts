// Markdown text as a syntax tree (mdast) read from the parser's tokens. The tree is built with stacks of its
// own, never by recursion, so no depth of nesting in the text deepens the call stack; what the parser left
// unread past its nesting bound is parsed on its own and joins the container it stood in.
import type {
  FootnoteDefinition,
  Heading,
  List,
  ListItem,
  Parent,
  PhrasingContent,
  Root,
  RootContent,
  Table,
  TableCell,
  TableRow,
} from "mdast";
import { markdownTokens, type ParseEnv, type Token } from "./markdownParser";

/** How the tree writes what the text escaped: "\^" may mean something else than "^" to the reader. */
export type EscapedText = (character: string) => string;

type Open = Parent & { type: string };
type Align = NonNullable<Table["align"]>[number];

function attribute(token: Token, name: string): string | null {
  const value = token.attrGet(name);
  return value === null ? null : String(value);
}

// A task item's marker: "[ ]", "[x]" or "[X]" before white space and some text.
const TASK_MARKER = /^\[([ xX])\][ \t\n]+(?=\S)/;

// The text before a line break of the source, and the text after it, are one text node, as mdast has them.
function pushText(into: PhrasingContent[], value: string): void {
  const last = into.at(-1);
  if (last?.type === "text") last.value += value;
  else into.push({ type: "text", value });
}

type Mark = "emphasis" | "strong" | "delete";
const MARKS: Record<string, Mark> = { em_open: "emphasis", strong_open: "strong", s_open: "delete" };

/**
 * The inline tokens of one block as phrasing content. A mark inside the same mark adds nothing, so it is no
 * node of its own: however deeply emphasis nests in the text, the tree stays a few levels deep.
 */
function phrasing(tokens: readonly Token[], escaped: EscapedText): PhrasingContent[] {
  const root: PhrasingContent[] = [];
  // Where the content of each open token goes: the children of the node it opened, or on where it was.
  const open: PhrasingContent[][] = [root];
  const marksOpen = { emphasis: 0, strong: 0, delete: 0 };
  let into = root;
  const enter = (node: PhrasingContent & { children: PhrasingContent[] }) => {
    into.push(node);
    open.push(node.children);
    into = node.children;
  };
  const leave = () => {
    open.pop();
    into = open[open.length - 1];
  };
  for (const token of tokens) {
    const mark = MARKS[token.type];
    if (mark !== undefined) {
      if (marksOpen[mark] > 0) open.push(into);
      else enter({ type: mark, children: [] });
      marksOpen[mark] += 1;
      continue;
    }
    switch (token.type) {
      case "text":
        pushText(into, token.content);
        break;
      case "text_special":
        pushText(into, token.info === "escape" ? escaped(token.content) : token.content);
        break;
      case "softbreak":
        pushText(into, "\n");
        break;
      case "hardbreak":
        into.push({ type: "break" });
        break;
      case "code_inline":
        into.push({ type: "inlineCode", value: token.content });
        break;
      case "html_inline":
        into.push({ type: "html", value: token.content });
        break;
      case "image":
        into.push({
          type: "image",
          url: attribute(token, "src") ?? "",
          alt: plainText(token.children ?? []),
          title: attribute(token, "title"),
        });
        break;
      case "link_open":
        enter({ type: "link", url: attribute(token, "href") ?? "", title: attribute(token, "title"), children: [] });
        break;
      case "em_close":
      case "strong_close":
      case "s_close":
        marksOpen[MARKS[token.type.replace("_close", "_open")]] -= 1;
        leave();
        break;
      case "link_close":
        leave();
        break;
      default:
        break;
    }
  }
  return root;
}

/** The text an image's description shows: its words without their marks. */
function plainText(tokens: readonly Token[]): string {
  let text = "";
  for (const token of tokens) {
    if (token.type === "image") text += plainText(token.children ?? []);
    else if (token.type === "softbreak" || token.type === "hardbreak") text += "\n";
    else if (token.type === "text" || token.type === "text_special" || token.type === "code_inline")
      text += token.content;
  }
  return text;
}

// A fence's info string: its first word is the language, the rest is left.
function fenceLanguage(info: string): string | null {
  const word = info.trim().split(/\s/, 1)[0];
  return word === "" ? null : word;
}

const withoutLastLineEnd = (text: string) => (text.endsWith("\n") ? text.slice(0, -1) : text);

/** A list item whose first paragraph begins with a task marker is a check item; the marker is no text. */
function markTask(item: ListItem): void {
  const [first] = item.children;
  if (first?.type !== "paragraph") return;
  const [head] = first.children;
  if (head?.type !== "text") return;
  const marker = TASK_MARKER.exec(head.value);
  if (marker === null) return;
  item.checked = marker[1] !== " ";
  head.value = head.value.slice(marker[0].length);
}

const ALIGN = /text-align:(left|right|center)/;

/** Text that was not read yet and the container its blocks join. */
interface Unread {
  text: string;
  into: Parent;
}

/** The blocks of `tokens` appended to `container`; text the parser left unread goes onto `unread`. */
function appendBlocks(container: Parent, tokens: readonly Token[], escaped: EscapedText, unread: Unread[]): void {
  const open: Open[] = [container as Open];
  let table: Table | null = null;
  const top = () => open[open.length - 1];
  const enter = (node: Open) => {
    (top().children as RootContent[]).push(node as RootContent);
    open.push(node);
  };
  for (const token of tokens) {
    switch (token.type) {
      case "paragraph_open":
        enter({ type: "paragraph", children: [] });
        break;
      case "heading_open":
        enter({ type: "heading", depth: Number(token.tag.slice(1)) as Heading["depth"], children: [] } as Open);
        break;
      case "blockquote_open":
        enter({ type: "blockquote", children: [] });
        break;
      case "bullet_list_open":
        enter({ type: "list", ordered: false, start: null, spread: false, children: [] } as Open);
        break;
      case "ordered_list_open":
        enter({
          type: "list",
          ordered: true,
          start: Number(attribute(token, "start") ?? 1),
          spread: false,
          children: [],
        } as List as Open);
        break;
      case "list_item_open":
        enter({ type: "listItem", spread: false, checked: null, children: [] } as ListItem as Open);
        break;
      case "footnote_definition_open": {
        const label = (token.meta as { label: string }).label;
        enter({
          type: "footnoteDefinition",
          identifier: label.toLowerCase(),
          label,
          children: [],
        } as FootnoteDefinition as Open);
        break;
      }
      case "table_open":
        table = { type: "table", align: [], children: [] };
        enter(table as Open);
        break;
      case "tr_open":
        enter({ type: "tableRow", children: [] } as TableRow as Open);
        break;
      case "th_open":
      case "td_open": {
        // The header row's cells carry the columns' alignment.
        const align = (ALIGN.exec(attribute(token, "style") ?? "")?.[1] ?? null) as Align;
        if (table !== null && token.type === "th_open") table.align?.push(align);
        enter({ type: "tableCell", children: [] } as TableCell as Open);
        break;
      }
      case "list_item_close":
        markTask(top() as ListItem);
        open.pop();
        break;
      case "paragraph_close":
      case "heading_close":
      case "blockquote_close":
      case "bullet_list_close":
      case "ordered_list_close":
      case "footnote_definition_close":
      case "table_close":
      case "tr_close":
      case "th_close":
      case "td_close":
        open.pop();
        break;
      case "inline":
        // The only content of its paragraph, heading or cell.
        (top() as { children: PhrasingContent[] }).children = phrasing(token.children ?? [], escaped);
        break;
      case "fence":
        (top().children as RootContent[]).push({
          type: "code",
          lang: fenceLanguage(token.info),
          meta: null,
          value: withoutLastLineEnd(token.content),
        });
        break;
      case "code_block":
        (top().children as RootContent[]).push({
          type: "code",
          lang: null,
          meta: null,
          value: withoutLastLineEnd(token.content),
        });
        break;
      case "html_block":
        (top().children as RootContent[]).push({ type: "html", value: token.content.replace(/\n+$/, "") });
        break;
      case "hr":
        (top().children as RootContent[]).push({ type: "thematicBreak" });
        break;
      case "deep_text":
        unread.push({ text: token.content, into: top() });
        break;
      default:
        break;
    }
  }
}

/**
 * The syntax tree of one Markdown text: CommonMark with GFM tables, strikethrough, task items, bare addresses
 * as links and footnote definitions. `env` holds the link definitions known beyond this text, and gains this
 * text's own.
 */
export function syntaxTreeOf(text: string, env: ParseEnv, escaped: EscapedText = (character) => character): Root {
  const root: Root = { type: "root", children: [] };
  const unread: Unread[] = [{ text, into: root }];
  for (let next = unread.pop(); next !== undefined; next = unread.pop())
    appendBlocks(next.into, markdownTokens(next.text, env), escaped, unread);
  return root;
}
