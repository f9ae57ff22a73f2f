// Measures the Markdown conversion of a 2,000-block page against the package's bare converters on the same
// page (the floor), and counts the CommonMark examples whose Markdown is stable after one round trip. Runs
// under Vitest's jsdom through bench/markdown_bench.mjs; prints, asserts nothing.
import { tests } from "commonmark-spec";
import { getConverterEditor } from "../ui/src/convert/converterEditor";
import type { ConverterPartialBlock } from "../ui/src/convert/converterSchema";
import type { PageBlock } from "../ui/src/content/blockShape";
import { blocksToMarkdown, markdownToBlocks } from "../ui/src/convert/markdown";
import { expandHintsForMarkdown, flattenInlineForMarkdown, visualsToCodeBlocks } from "../ui/src/convert/markdownExport";

const BLOCKS = Number(process.env.MARKDOWN_BENCH_BLOCKS ?? 2000);
const ROUNDS = Number(process.env.MARKDOWN_BENCH_ROUNDS ?? 3);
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

// Ours and the floor take turns, so a change in the machine's load falls on both alike.
async function medians(ours: () => unknown, floor: () => unknown): Promise<[number, number]> {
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

test("Markdown conversion", async () => {
  const editor = getConverterEditor();
  const blocks = page(BLOCKS);
  const markdown = await blocksToMarkdown(blocks);
  // The floor of the export is the package's writer on what the steps hand it; of the import, its reader on the same text.
  const prepared = flattenInlineForMarkdown(expandHintsForMarkdown(visualsToCodeBlocks(blocks))) as unknown as ConverterPartialBlock[];
  await markdownToBlocks(markdown);
  editor.tryParseMarkdownToBlocks(markdown);

  console.log(`page of ${blocks.length} blocks, ${markdown.length} characters of Markdown, median of ${ROUNDS} rounds`);
  report("blocksToMarkdown", await medians(() => blocksToMarkdown(blocks), () => editor.blocksToMarkdownLossy(prepared)));
  report("markdownToBlocks", await medians(() => markdownToBlocks(markdown), () => editor.tryParseMarkdownToBlocks(markdown)));

  let stable = 0;
  for (const example of tests) {
    const once = await blocksToMarkdown(await markdownToBlocks(example.markdown));
    const twice = await blocksToMarkdown(await markdownToBlocks(once));
    if (once === twice) stable += 1;
  }
  console.log(`CommonMark examples stable after one round trip (export, import, export gives the same text): ${stable} of ${tests.length}`);
}, 3_600_000);
