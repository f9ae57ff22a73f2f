// The Markdown reader against cmark-gfm in the same run: the pinned corpus of real documents (tests/corpus)
// repeated to 5 MB, read by both; cmark's pathological inputs at growing repetitions up to 30,000, each size
// read by both (a size that takes our reader more than MARKDOWN_AIMS_LIMIT_S seconds, default 10, ends that
// case); the words of the corpus found again in its exported Markdown and the blocks a round trip keeps.
// Runs under the web UI's Vitest, with Debian's cmark-gfm (scripts/debian-packages-test.txt):
//   node bench/markdown_aims_bench.mjs        (after scripts/setup)
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const ui = fileURLToPath(new URL('../ui', import.meta.url));
const config = fileURLToPath(new URL('./vitest.markdown-aims.config.ts', import.meta.url));
const run = spawnSync('npx', ['vitest', 'run', '--config', config, '--silent=false', '--reporter=dot'], { cwd: ui, stdio: 'inherit' });
process.exit(run.status ?? 1);
