// Mends in mammoth's HTML of a Word file, made before the editor's HTML reading turns it into blocks: what
// that reading would drop or run together is put where a block can hold it.
import { CHART_END, CHART_START } from "./docxParts";

const BLOCKS = "p, h1, h2, h3, h4, h5, h6, li";
const CELLS = "td, th";

/**
 * The address of a HYPERLINK field as mammoth reads it. mammoth takes everything between the first and
 * the last quote, so the field `HYPERLINK "guide.html" \l "install"` (LibreOffice writes fragments so)
 * arrives as `guide.html" \l "install`; the `\l` switch names the fragment.
 */
export function fieldAddress(href: string): string {
  const quote = href.indexOf('"');
  if (quote < 0) return href;
  const address = href.slice(0, quote);
  for (const [, name, value] of `${href.slice(quote)}"`.matchAll(/"\s*\\(\w)\s*"([^"]*)/g))
    if (name === "l" && value !== "") return `${address}#${value}`;
  return address;
}

/** Text between chart marks as an element of its own, to be lifted out of its paragraph. */
function chartMarks(root: Element, lifted: Set<Element>): void {
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const marked: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode())
    if (node.nodeValue?.includes(CHART_START)) marked.push(node as Text);
  for (const node of marked) {
    let rest: Text = node;
    for (let start = rest.data.indexOf(CHART_START); start >= 0; start = rest.data.indexOf(CHART_START)) {
      const title = rest.splitText(start);
      const end = title.data.indexOf(CHART_END);
      rest = title.splitText(end < 0 ? title.data.length : end + 1);
      const mark = root.ownerDocument.createElement("span");
      mark.textContent = title.data.replace(CHART_START, "").replace(CHART_END, "");
      title.replaceWith(mark);
      lifted.add(mark);
    }
  }
}

/** The paragraph a lifted element becomes: a picture's own, or a chart's title. */
function ownParagraph(element: Element): Element {
  const paragraph = element.ownerDocument.createElement("p");
  if (element.tagName === "IMG") paragraph.append(element);
  else {
    paragraph.append(element.textContent ?? "");
    element.remove();
  }
  return paragraph;
}

const hasContent = (node: Node) =>
  (node.textContent ?? "").trim() !== "" || (node instanceof Element && node.querySelector("img") !== null);

/** Drops the white space at one end of an element's text, where a split left it. */
function trimEnd(element: Element, end: "start" | "end"): void {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) texts.push(node as Text);
  if (end === "end") texts.reverse();
  for (const text of texts) {
    text.data = end === "end" ? text.data.replace(/\s+$/, "") : text.data.replace(/^\s+/, "");
    if (text.data !== "") return;
  }
}

/**
 * Splits the block around each lifted element it holds: the text before it stays a block of the block's
 * kind, the element becomes a paragraph of its own, the text after it follows in another block.
 */
function liftOut(block: Element, lifted: readonly Element[]): void {
  for (const element of lifted) {
    const range = block.ownerDocument.createRange();
    range.setStart(block, 0);
    range.setEndBefore(element);
    const before = block.cloneNode(false) as Element;
    before.append(range.extractContents());
    element.remove();
    trimEnd(before, "end");
    trimEnd(block, "start");
    if (hasContent(before)) block.before(before);
    block.before(ownParagraph(element));
  }
  if (!hasContent(block)) block.remove();
}

/**
 * A list item keeps its text whole, and what is lifted out of it follows the text as blocks of the item's
 * own: a split would make two items of one.
 */
function liftOutOfItem(item: Element, lifted: readonly Element[]): void {
  const paragraphs = lifted.map((element) => {
    // The spaces on both sides of the element would meet.
    const [before, after] = [element.previousSibling, element.nextSibling];
    if (before instanceof Text && after instanceof Text && /\s$/.test(before.data)) after.data = after.data.trimStart();
    element.remove();
    return ownParagraph(element);
  });
  const nested = [...item.children].find((child) => child.matches("ul, ol"));
  if (nested === undefined) item.append(...paragraphs);
  else nested.before(...paragraphs);
}

/** The outermost table an element lies in. */
function outerTable(element: Element): Element | null {
  let table = element.closest("table");
  for (let outer = table?.parentElement?.closest("table"); outer; outer = outer.parentElement?.closest("table"))
    table = outer;
  return table;
}

/**
 * Pictures in running text and charts each get a block of their own, in the place they stood; those in a
 * table, whose cells hold text only, follow the table in their order.
 */
function liftMedia(root: Element, lifted: Set<Element>): void {
  for (const image of root.querySelectorAll("img")) {
    const block = image.closest(BLOCKS);
    const alone =
      block !== null && block.querySelectorAll("img").length === 1 && (block.textContent ?? "").trim() === "";
    if (!alone || image.closest(CELLS) !== null) lifted.add(image);
  }
  const byBlock = new Map<Element, Element[]>();
  const lastAfterTable = new Map<Element, Element>();
  for (const element of lifted) {
    const table = element.closest(CELLS) === null ? null : outerTable(element);
    if (table !== null) {
      const paragraph = ownParagraph(element);
      (lastAfterTable.get(table) ?? table).after(paragraph);
      lastAfterTable.set(table, paragraph);
      continue;
    }
    const block = element.closest(BLOCKS);
    if (block === null) continue;
    const list = byBlock.get(block);
    if (list === undefined) byBlock.set(block, [element]);
    else list.push(element);
  }
  for (const [block, elements] of byBlock) {
    if (block.tagName === "LI") liftOutOfItem(block, elements);
    else liftOut(block, elements);
  }
}

/** The paragraphs of a table cell kept apart by a line break, as the cell shows them. */
function cellLines(root: Element): void {
  for (const cell of root.querySelectorAll(CELLS)) {
    const blocks = [...cell.children].filter((child) => child.matches("p, h1, h2, h3, h4, h5, h6, ul, ol"));
    for (const block of blocks.slice(1)) block.before(cell.ownerDocument.createElement("br"));
  }
}

/** mammoth's HTML of part of a Word document, mended. */
export function mendWordHtml(html: string): string {
  const root = new DOMParser().parseFromString(`<body>${html}</body>`, "text/html").body;
  for (const link of root.querySelectorAll("a[href]")) {
    const href = link.getAttribute("href") ?? "";
    if (href.includes('"')) link.setAttribute("href", fieldAddress(href));
  }
  const lifted = new Set<Element>();
  chartMarks(root, lifted);
  liftMedia(root, lifted);
  cellLines(root);
  return root.innerHTML;
}
