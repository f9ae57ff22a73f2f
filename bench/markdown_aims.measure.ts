// Measures the Markdown reader against cmark-gfm on the same texts in the same run; prints, asserts nothing.
// See bench/markdown_aims_bench.mjs.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { readMarkdownPage, writeMarkdownPage } from "../ui/src/convert/pageMarkdown";
import { PATHOLOGICAL } from "./markdown_pathological.mjs";

const CORPUS = join(__dirname, "../tests/corpus/markdown");
const LIMIT_MS = Number(process.env.MARKDOWN_AIMS_LIMIT_S ?? 10) * 1000;
const SIZES = [1000, 3000, 10000, 30000];

const load = () => loadavg()[0].toFixed(1);

// The extensions of cmark-gfm that the page format reads.
const EXTENSIONS = ["-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist"];

/** cmark-gfm's time on the text, in milliseconds. */
function cmark(text: string): number {
  const started = performance.now();
  execFileSync("cmark-gfm", EXTENSIONS, { input: text, maxBuffer: 1 << 30 });
  return performance.now() - started;
}

function ours(text: string): number {
  const started = performance.now();
  readMarkdownPage(text);
  return performance.now() - started;
}


const words = (text: string) => text.split(/\s+/).filter((word) => /\w/.test(word));

/**
 * The words a reader of the text sees: those of cmark-gfm's rendering of it as plain text, so that addresses,
 * HTML attributes and markers, which no reader sees, are not counted.
 */
const renderedWords = (text: string) =>
  words(execFileSync("cmark-gfm", [...EXTENSIONS, "-t", "plaintext"], { input: text, maxBuffer: 1 << 30 }).toString());

/** How many of `source`'s entries `found` holds too, each entry of `found` counted once. */
function keptCount(source: readonly string[], found: readonly string[]): number {
  const left = new Map<string, number>();
  for (const word of found) left.set(word, (left.get(word) ?? 0) + 1);
  let kept = 0;
  for (const word of source) {
    const count = left.get(word) ?? 0;
    if (count > 0) {
      kept += 1;
      left.set(word, count - 1);
    }
  }
  return kept;
}

test("the reader against cmark-gfm", () => {
  const documents = readdirSync(CORPUS)
    .filter((name) => name.endsWith(".md"))
    .sort()
    .map((name) => readFileSync(join(CORPUS, name), "utf8"));
  const corpus = documents.join("\n\n");
  let five = corpus;
  while (five.length < 5 * 1024 * 1024) five += `\n\n${corpus}`;
  five = five.slice(0, 5 * 1024 * 1024);
  const oursMs = ours(five);
  const cmarkMs = cmark(five);
  console.log(
    `5 MB of real documents: ours ${oursMs.toFixed(0)} ms, cmark-gfm ${cmarkMs.toFixed(0)} ms, ` +
      `ratio ${(oursMs / cmarkMs).toFixed(1)} (aim: at most 15), load ${load()}`,
  );

  for (const [name, make] of Object.entries(PATHOLOGICAL)) {
    const figures: string[] = [];
    for (const size of SIZES) {
      const text = make(size);
      let took: number;
      try {
        took = ours(text);
      } catch (error) {
        figures.push(`${size}: fails (${String(error).slice(0, 60)})`);
        break;
      }
      figures.push(`${size}: ${took.toFixed(0)} ms against ${cmark(text).toFixed(0)} ms`);
      if (took > LIMIT_MS) break;
    }
    console.log(`${name}: ${figures.join("; ")} (aim at 30000: at most 2000 ms), load ${load()}`);
  }

  let sourceWords: string[] = [];
  let exportedWords: string[] = [];
  let blocks = 0;
  let kept = 0;
  for (const document of documents) {
    const first = readMarkdownPage(document);
    const exported = writeMarkdownPage(first);
    const second = readMarkdownPage(exported);
    sourceWords = sourceWords.concat(renderedWords(document));
    exportedWords = exportedWords.concat(renderedWords(exported));
    const line = (block: Record<string, unknown>) => JSON.stringify([block.type, block.content]);
    blocks += first.length;
    kept += keptCount(first.map(line), second.map(line));
  }
  console.log(
    `words of the source in the exported Markdown (as cmark-gfm renders both as plain text): ${((keptCount(sourceWords, exportedWords) / sourceWords.length) * 100).toFixed(2)} % ` +
      `(aim: at least 99.9 %); top-level blocks kept by a round trip: ${((kept / blocks) * 100).toFixed(2)} % of ` +
      `${blocks} (aim: at least 99.8 %)`,
  );
});
