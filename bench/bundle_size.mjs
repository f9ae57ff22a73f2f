// The size of the built web UI: the main script that the start page loads (raw and gzip), measured against
// its budget, and the largest of the chunks that load later. Run after the web UI is built (scripts/setup, or
// `npm run build` in ui/):  node bench/bundle_size.mjs [dist folder] [how many chunks]
import { readFile, readdir, stat } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(process.argv[2] ?? join(here, '..', 'dist'));
const shown = Number(process.argv[3] ?? 12);
// 0.8 of the reference build's main bundle of 1,716,505 bytes.
const MAIN_BUDGET = 1_373_204;

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const pad = (text, width) => String(text).padStart(width);

const page = await readFile(join(dist, 'index.html'), 'utf8');
const entry = /<script[^>]*type="module"[^>]*src="\/?([^"]+)"/.exec(page);
if (!entry) {
  console.error(`bundle_size: no module script in ${join(dist, 'index.html')}`);
  process.exit(1);
}
const mainPath = entry[1];
const main = await readFile(join(dist, mainPath));
const mainGzip = gzipSync(main, { level: 9 }).length;
console.log(`main script ${mainPath}`);
console.log(`  raw  ${pad(main.length.toLocaleString('en'), 11)} bytes (${kib(main.length)})`);
console.log(`  gzip ${pad(mainGzip.toLocaleString('en'), 11)} bytes (${kib(mainGzip)})`);
const share = ((main.length / MAIN_BUDGET) * 100).toFixed(1);
console.log(`  budget ${MAIN_BUDGET.toLocaleString('en')} bytes: ${share} % used, ${main.length <= MAIN_BUDGET ? 'within' : 'OVER'}`);

const chunks = [];
for (const name of await readdir(join(dist, 'assets'))) {
  if (!/\.m?js$/.test(name) || `assets/${name}` === mainPath) continue;
  chunks.push({ name, size: (await stat(join(dist, 'assets', name))).size });
}
chunks.sort((a, b) => b.size - a.size);
const total = chunks.reduce((sum, chunk) => sum + chunk.size, 0);
console.log(`lazy chunks: ${chunks.length}, ${total.toLocaleString('en')} bytes in all; the largest:`);
for (const chunk of chunks.slice(0, shown)) {
  console.log(`  ${pad(chunk.size.toLocaleString('en'), 11)}  ${chunk.name}`);
}
