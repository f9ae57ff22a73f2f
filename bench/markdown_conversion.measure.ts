// Measures the Markdown conversion of a 2,000-block page against the Markdown library's own parse and write
// of the same text (the floor), counts the CommonMark examples whose Markdown is stable after one round trip,
// and compares the import of a corpus of real documents (the README files of the UI's packages, in sorted
// order) with a reference CommonMark reader. Runs under Vitest through bench/markdown_bench.mjs; prints,
// asserts nothing.
import { readFileSync } from "node:fs";
import { tests } from "commonmark-spec";
import MarkdownIt from "markdown-it";
import { toMarkdown } from "mdast-util-to-markdown";
import { gfmToMarkdown } from "mdast-util-gfm";
import type { PageBlock } from "../ui/src/content/blockShape";
import { blocksToMarkdown, markdownToBlocks } from "../ui/src/convert/markdownConversions";
import { htmlText, parseMarkdownTree } from "../ui/src/convert/syntaxTreeReader";
import { readmeFiles } from "../ui/test/readmeCorpus";

const BLOCKS = Number(process.env.MARKDOWN_BENCH_BLOCKS ?? 2000);
const ROUNDS = Number(process.env.MARKDOWN_BENCH_ROUNDS ?? 7);
const GOAL = 1.25;

const text = (value: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: value, styles });

// A page as users write them: headings every 25 blocks, paragraphs with styles, superscript, subscript and
// page links, nested lists, code, hints, diagrams, charts and tables.
function page(size: number): PageBlock[] {
  const blocks: PageBlock[] = [];
  for (let i = 0; blocks.length < size; i++) {
    switch (i % 25 === 0 ? "heading" : ["paragraph", "paragraph", "list", "paragraph", "code", "hint", "paragraph", "visual", "table"][i % 9]) {
      case "heading":
        blocks.push({ type: "heading", props: { level: 1 + (i % 3) }, content: [text(`Section ${i}`)] });
        break;
      case "list":
        blocks.push({ type: "bulletListItem", content: [text(`Item ${i}`)], children: [{ type: "numberedListItem", content: [text("nested "), text("bold", { bold: true })] }] });
        break;
      case "code":
        blocks.push({ type: "codeBlock", props: { language: "typescript" }, content: [text(`const value${i} = compute(${i});\nexport default value${i};`)] });
        break;
      case "hint":
        blocks.push({ type: "hint", props: { style: "warning" }, content: [text(`Careful with step ${i}`), text("\n"), text("second line", { italic: true })] });
        break;
      case "visual":
        blocks.push(
          i % 2 === 0
            ? { type: "diagram", props: { source: `flowchart LR\n  A${i}[Start] --> B${i}{Decision}` } }
            : { type: "chart", props: { spec: JSON.stringify({ type: "bar", data: { columns: ["Label", "A"], rows: [["Q1", i], ["Q2", i + 1]] } }) } },
        );
        break;
      case "table":
        blocks.push({
          type: "table",
          content: { type: "tableContent", rows: [{ cells: [[text("Name")], [text("Value")]] }, { cells: [[text(`row ${i}`)], [text(String(i))]] }] },
        });
        break;
      default:
        blocks.push({
          type: "paragraph",
          content: [
            text(`Paragraph ${i} with `),
            text("emphasis", { italic: true }),
            text(", water is H"),
            text("2", { subscript: true }),
            text("O, E = mc"),
            text("2", { superscript: true }),
            text(" and a link to "),
            { type: "pageLink", props: { pageId: `p${i}`, label: `Page ${i}` } },
            text("."),
          ],
        });
    }
  }
  return blocks;
}

// Ours and the floor take turns, so a change in the machine's load falls on both alike; two rounds of each
// first, untimed, so that both run compiled.
async function medians(ours: () => unknown, floor: () => unknown): Promise<[number, number]> {
  for (let round = 0; round < 2; round++) for (const run of [ours, floor]) await run();
  const times: [number[], number[]] = [[], []];
  for (let round = 0; round < ROUNDS; round++) {
    for (const [index, run] of [ours, floor].entries()) {
      const start = performance.now();
      await run();
      times[index].push(performance.now() - start);
    }
  }
  const median = (list: number[]) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return [median(times[0]), median(times[1])];
}

function report(name: string, [ours, floor]: [number, number]) {
  const ratio = ours / floor;
  console.log(`${name.padEnd(18)} ${ours.toFixed(0).padStart(7)} ms   floor ${floor.toFixed(0).padStart(7)} ms   ratio ${ratio.toFixed(2)} (goal at most ${GOAL})`);
}

// ---- the corpus of real documents ----

interface Counts {
  headings: number;
  items: number;
  code: number;
  cells: number;
  images: number;
}
const zero = (): Counts => ({ headings: 0, items: 0, code: 0, cells: 0, images: 0 });
// Pictures inside table cells, which hold text only: the import keeps each as a link to the picture.
let imagesInCells = 0;
const wordsOf = (value: string) => value.split(/[^\p{L}\p{N}]+/u).filter((word) => word !== "");

const reference = new MarkdownIt("commonmark").enable(["table", "strikethrough"]);

function referenceRead(markdown: string, counts: Counts, words: string[]) {
  let inCell = false;
  const visit = (tokens: ReturnType<typeof reference.parse>) => {
    for (const token of tokens) {
      if (token.type === "th_open" || token.type === "td_open") inCell = true;
      else if (token.type === "th_close" || token.type === "td_close") inCell = false;
      if (token.type === "image" && inCell) imagesInCells += 1;
      if (token.type === "heading_open") counts.headings += 1;
      else if (token.type === "list_item_open") counts.items += 1;
      else if (token.type === "fence" || token.type === "code_block") {
        counts.code += 1;
        words.push(...wordsOf(token.content));
      } else if (token.type === "th_open" || token.type === "td_open") counts.cells += 1;
      else if (token.type === "image") {
        counts.images += 1;
        words.push(...wordsOf(token.content));
      } else if (token.type === "text" || token.type === "code_inline") words.push(...wordsOf(token.content));
      else if (token.type === "html_block" || token.type === "html_inline") words.push(...wordsOf(htmlText(token.content)));
      if (token.children && token.type !== "image") visit(token.children);
    }
  };
  visit(reference.parse(markdown, {}));
}

function oursRead(blocks: readonly PageBlock[], counts: Counts, words: string[]) {
  const inline = (items: unknown) => {
    if (!Array.isArray(items)) return;
    for (const item of items as Record<string, unknown>[]) {
      if (typeof item.text === "string") words.push(...wordsOf(item.text));
      inline(item.content);
    }
  };
  for (const block of blocks) {
    const props = (block.props ?? {}) as Record<string, unknown>;
    switch (block.type) {
      case "heading":
        counts.headings += 1;
        break;
      case "bulletListItem":
      case "numberedListItem":
      case "checkListItem":
        counts.items += 1;
        break;
      case "codeBlock":
        counts.code += 1;
        break;
      case "diagram":
        counts.code += 1;
        words.push(...wordsOf(String(props.source)));
        break;
      case "image":
        counts.images += 1;
        words.push(...wordsOf(String(props.name)));
        break;
    }
    const content = block.content as Record<string, unknown> | unknown[] | undefined;
    if (Array.isArray(content)) inline(content);
    else if (content && Array.isArray(content.rows))
      for (const row of content.rows as { cells: { content: unknown }[] }[])
        for (const cell of row.cells) {
          counts.cells += 1;
          inline(cell.content);
        }
    oursRead((block.children ?? []) as PageBlock[], counts, words);
  }
}

// What a block is for the round trip: its type, its text and styles, and the same of its parent.
function signatures(blocks: readonly PageBlock[], parent = "", out: string[] = []): string[] {
  for (const block of blocks) {
    const own = `${block.type}|${JSON.stringify(block.content ?? null, (key, value) => (key === "id" ? undefined : value))}`;
    out.push(`${own}<${parent}`);
    signatures((block.children ?? []) as PageBlock[], own, out);
  }
  return out;
}

function kept(before: readonly string[], after: readonly string[]): number {
  const left = new Map<string, number>();
  for (const key of after) left.set(key, (left.get(key) ?? 0) + 1);
  let count = 0;
  for (const key of before) {
    const n = left.get(key) ?? 0;
    if (n > 0) {
      count += 1;
      left.set(key, n - 1);
    }
  }
  return count;
}

function wordDifference(a: readonly string[], b: readonly string[]): number {
  const counts = new Map<string, number>();
  for (const word of a) counts.set(word, (counts.get(word) ?? 0) + 1);
  let missing = 0;
  for (const word of b) {
    const n = counts.get(word) ?? 0;
    if (n > 0) counts.set(word, n - 1);
    else missing += 1;
  }
  return missing;
}

test("Markdown conversion", async () => {
  const blocks = page(BLOCKS);
  const markdown = await blocksToMarkdown(blocks);
  const tree = parseMarkdownTree(markdown);
  const writeOptions = { extensions: [gfmToMarkdown()] };
  console.log(`page of ${blocks.length} blocks, ${markdown.length} characters of Markdown, median of ${ROUNDS} rounds`);
  console.log("floor: the parser's own syntax tree of the same text (markdown-it with GFM), the writer library's own write of that tree");
  report("blocksToMarkdown", await medians(() => blocksToMarkdown(blocks), () => toMarkdown(tree, writeOptions)));
  report("markdownToBlocks", await medians(() => markdownToBlocks(markdown), () => parseMarkdownTree(markdown)));

  let stable = 0;
  for (const example of tests) {
    const once = await blocksToMarkdown(await markdownToBlocks(example.markdown));
    const twice = await blocksToMarkdown(await markdownToBlocks(once));
    if (once === twice) stable += 1;
  }
  console.log(`CommonMark examples stable after one round trip (export, import, export gives the same text): ${stable} of ${tests.length}`);

  const files = readmeFiles();
  const theirs = zero();
  const ours = zero();
  let lost = 0;
  let added = 0;
  let totalWords = 0;
  let blocksBefore = 0;
  let blocksKept = 0;
  let identical = 0;
  for (const file of files) {
    const source = readFileSync(file, "utf8");
    const referenceWords: string[] = [];
    const ourWords: string[] = [];
    // markdown-it reads a byte order mark as text, so "\uFEFF# Title" is no heading there.
    referenceRead(source.replace(/^\uFEFF/, ""), theirs, referenceWords);
    const imported = await markdownToBlocks(source);
    oursRead(imported, ours, ourWords);
    totalWords += referenceWords.length;
    lost += wordDifference(ourWords, referenceWords);
    added += wordDifference(referenceWords, ourWords);
    const back = await markdownToBlocks(await blocksToMarkdown(imported));
    const before = signatures(imported);
    const after = signatures(back);
    blocksBefore += before.length;
    blocksKept += kept(before, after);
    if (before.length === after.length && kept(before, after) === before.length) identical += 1;
  }
  console.log(`corpus: ${files.length} README.md files of ui/node_modules, compared with markdown-it (CommonMark, tables, strikethrough)`);
  for (const key of Object.keys(theirs) as (keyof Counts)[])
    console.log(`  ${key.padEnd(9)} ours ${String(ours[key]).padStart(6)}   reference ${String(theirs[key]).padStart(6)}`);
  console.log(`  (${imagesInCells} of the reference's images lie in table cells; the import makes each a link to the picture)`);
  console.log(`  words: ${totalWords} in the reference, ${lost} lost, ${added} added`);
  console.log(
    `  round trip (blocks, Markdown, blocks): ${blocksKept} of ${blocksBefore} blocks keep type, text, styles and parent (${((100 * blocksKept) / blocksBefore).toFixed(2)} %); ${identical} of ${files.length} documents identical`,
  );
}, 3_600_000);
