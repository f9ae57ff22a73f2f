// Markdown conversion benchmark: a 2,000-block page converted both ways against the Markdown library's own
// parse and write, the CommonMark round-trip count and a corpus of real documents against a reference reader.
// Runs the measurement under the web UI's Vitest:
//   node bench/markdown_bench.mjs        (after scripts/setup; MARKDOWN_BENCH_BLOCKS and _ROUNDS change the sizes)
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const ui = fileURLToPath(new URL('../ui', import.meta.url));
const config = fileURLToPath(new URL('./vitest.markdown.config.ts', import.meta.url));
const run = spawnSync('npx', ['vitest', 'run', '--config', config, '--silent=false', '--reporter=dot'], { cwd: ui, stdio: 'inherit' });
process.exit(run.status ?? 1);
