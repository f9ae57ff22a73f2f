// PDF import in the real app: pdfToBlocks of a long text document against pdf.js extracting the same text
// content alone (the floor), both in the packaged web view with pdf.js's worker. The document is written by
// cairo's PDF writer; the two are timed in alternating rounds and their medians compared. Run it with a
// display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/pdf_bench.mjs [pages [rounds]]
import { execFile } from 'node:child_process';
import { mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { distFolder, repoRoot, startApp } from '../tests/e2e/harness.mjs';

const PAGES = Number(process.argv[2] ?? 200);
const ROUNDS = Number(process.argv[3] ?? 7);
const AIM = 1.15;

const run = promisify(execFile);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const folder = await mkdtemp(join(tmpdir(), 'quorvel-pdf-bench-'));
  const file = join(folder, 'book.pdf');
  // Debian's interpreter, which has the cairo bindings.
  await run('/usr/bin/python3', [join(repoRoot, 'ui/test/samples/pdf_samples.py'), '--book', String(PAGES), file]);
  const worker = (await readdir(join(distFolder, 'assets'))).find((name) => /^pdf\.worker\.min-.*\.mjs$/.test(name));

  const app = await startApp();
  try {
    await app.session.setTimeouts({ script: 600000 });
    const result = await app.executeAsync(
      `const [path, workerUrl, rounds, done] = arguments;
       (async () => {
         const reply = await fetch('ipc://localhost/read_binary_file', {
           method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }),
         });
         const bytes = await reply.arrayBuffer();
         const convert = async () => (await window.quorvelConverters.pdfToBlocks(bytes)).length;
         // The first conversion loads pdf.js, which then stands as globalThis.pdfjsLib; the floor gets a
         // worker of its own, started before any round is timed.
         const blocks = await convert();
         const pdfjs = globalThis.pdfjsLib;
         const port = new Worker(workerUrl, { type: 'module' });
         const worker = pdfjs.PDFWorker.create({ port });
         const extract = async () => {
           const task = pdfjs.getDocument({ data: new Uint8Array(bytes.slice(0)), worker });
           const document = await task.promise;
           let items = 0;
           for (let number = 1; number <= document.numPages; number++) {
             const page = await document.getPage(number);
             items += (await page.getTextContent()).items.length;
           }
           await task.destroy();
           return items;
         };
         const items = await extract();
         const floor = [];
         const ours = [];
         for (let round = 0; round < rounds; round++) {
           let start = performance.now();
           await extract();
           floor.push(performance.now() - start);
           start = performance.now();
           await convert();
           ours.push(performance.now() - start);
         }
         done({ blocks, items, floor, ours });
       })().catch((error) => done({ error: String(error) }));`,
      [file, `/assets/${worker}`, ROUNDS],
    );
    if (result.error) throw new Error(result.error);
    const floor = median(result.floor);
    const ours = median(result.ours);
    const size = (await stat(file)).size;
    console.log(`PDF import of a ${PAGES}-page text document (${(size / 1024).toFixed(0)} KiB, ${result.items} text items, ${result.blocks} blocks), median of ${ROUNDS} rounds`);
    console.log(`  pdf.js text content alone: ${floor.toFixed(0)} ms`);
    console.log(`  pdfToBlocks:               ${ours.toFixed(0)} ms`);
    console.log(`  ratio ${(ours / floor).toFixed(3)} (aim at most ${AIM})`);
  } finally {
    await app.quit();
    await rm(folder, { recursive: true, force: true });
  }
}

await main();
