// The CommonMark specification's examples as a corpus of odd Markdown: each one converts to blocks and back
// without an error, and every text run of the blocks is still there, in order, in the Markdown written back
// (only letters and digits are compared, since the writer may escape or re-mark what lies between them; a
// character reference, which the writer uses beside emphasis markers, is the character it stands for).
import { tests } from "commonmark-spec";
import { describe, expect, it } from "vitest";
import { isRecord } from "../lib/json";
import { blocksToMarkdown, markdownToBlocks } from "./markdownConversions";

function textRuns(value: unknown, runs: string[] = []): string[] {
  if (typeof value === "string") runs.push(value);
  else if (Array.isArray(value)) for (const item of value) textRuns(item, runs);
  else if (isRecord(value)) {
    if (typeof value.text === "string") runs.push(value.text);
    textRuns(value.content, runs);
    textRuns(value.rows, runs);
    textRuns(value.cells, runs);
    textRuns(value.children, runs);
  }
  return runs;
}

const lettersOf = (text: string) => text.replace(/[^\p{L}\p{N}]+/gu, "");
const referencesDecoded = (text: string) =>
  text.replace(/&#x([0-9a-f]+);/gi, (_, code: string) => String.fromCodePoint(Number.parseInt(code, 16)));

// The first run that cannot be found after the previous one, or null when all are found in order.
function firstMissingRun(runs: readonly string[], written: string): string | null {
  const haystack = lettersOf(referencesDecoded(written));
  let position = 0;
  for (const run of runs) {
    const needle = lettersOf(run);
    if (needle === "") continue;
    const found = haystack.indexOf(needle, position);
    if (found === -1) return run;
    position = found + needle.length;
  }
  return null;
}

// A hang fails the example; the time allowed is wide for a busy machine.
describe("CommonMark examples", { timeout: 30_000 }, () => {
  for (const example of tests) {
    it(`example ${example.number} (${example.section})`, async () => {
      const blocks = await markdownToBlocks(example.markdown);
      const written = await blocksToMarkdown(blocks);
      expect(firstMissingRun(textRuns(blocks), written), written).toBeNull();
    });
  }
});
