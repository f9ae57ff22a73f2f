// Paste rule benchmark: the decision what a paste becomes (Markdown or not), on pasted texts of 20,000 and
// 80,000 lines of three kinds, printed as the median time and its growth from the smaller to the larger size
// (linear is 4 times for 4 times the lines). Bundles ui/src/editor/pasteRule.ts with the web UI's bundler:
//   node bench/paste_rule_bench.mjs [lines ...]     (after scripts/setup; default 20000 80000)
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const { rolldown } = await import(pathToFileURL(createRequire(ui).resolve('rolldown')).href);
const bundle = await rolldown({ input: `${ui}src/editor/pasteRule.ts`, logLevel: 'silent' });
const { output } = await bundle.generate({ format: 'esm' });
const { pasteAction } = await import(`data:text/javascript;base64,${Buffer.from(output[0].code).toString('base64')}`);

const sizes = process.argv.slice(2).map(Number);
if (sizes.length === 0) sizes.push(20_000, 80_000);
const ROUNDS = 15;

// Prose in paragraphs with blank lines between them, a paste of indented blank lines (as copied from a
// terminal or a code view), and prose with a list that starts only at the very end.
const kinds = {
  'paragraphs': (lines) => Array.from({ length: lines }, (_, i) => (i % 2 ? '' : `Line ${i} of ordinary prose.`)).join('\n'),
  'white space': (lines) => '    \n'.repeat(lines),
  'list at the end': (lines) => `${'\n'.repeat(lines - 1)}- item`,
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const decide = (text) => pasteAction({ text, html: '', types: ['text/plain'], inCodeBlock: false, mdPaste: 'ask' });
// Warm the compiled code up on every kind before measuring.
for (const make of Object.values(kinds)) for (let round = 0; round < 5; round++) decide(make(sizes[0]));

for (const [kind, make] of Object.entries(kinds)) {
  const times = sizes.map((lines) => {
    const text = make(lines);
    const samples = [];
    for (let round = 0; round < ROUNDS; round++) {
      const start = performance.now();
      decide(text);
      samples.push(performance.now() - start);
    }
    return median(samples);
  });
  const row = sizes.map((lines, i) => `${lines} lines ${times[i].toFixed(2)} ms`).join(', ');
  console.log(`${kind.padEnd(16)} ${row}; growth ${(times.at(-1) / times[0]).toFixed(1)}x for ${sizes.at(-1) / sizes[0]}x the lines`);
}
