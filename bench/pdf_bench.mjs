// PDF import in the real app: pdfToBlocks of a long text document against pdf.js extracting the same text
// content alone (the floor), both in the packaged web view with pdf.js's worker. The document is written by
// cairo's PDF writer; the two are timed in alternating rounds and their medians compared. Run it with a
// display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/pdf_bench.mjs [pages [rounds]]
//
// With "words" it measures the word gaps instead: PDFs of the bash manual set by groff (through ps2pdf) and by
// LibreOffice (from pandoc's reading of the manual), the cairo document, and a long LaTeX manual with notes in
// its margins (the KOMA-Script guide from texmf-dist's sources, set by latex and dvipdfmx; skipped where
// texlive-latex-recommended's sources are not installed), converted in the app and compared word by word with
// poppler's pdftotext: words lost against it, words glued together, and spaces put inside words.
//   dbus-run-session -- xvfb-run -a node bench/pdf_bench.mjs words
import { execFile } from 'node:child_process';
import { access, cp, mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { wordsKept } from '../tests/e2e/documentSamples.mjs';
import { distFolder, repoRoot, startApp } from '../tests/e2e/harness.mjs';

const WORDS = process.argv[2] === 'words';
const PAGES = Number(WORDS ? 60 : (process.argv[2] ?? 200));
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

const MANUAL = '/usr/share/man/man1/bash.1.gz';

/** The PDFs of the word measurement, by writer. */
async function writeWordSamples(folder) {
  const manual = join(folder, 'bash.1');
  await run('sh', ['-c', `zcat ${MANUAL} > "$1"`, 'sh', manual]);
  const groff = join(folder, 'groff.pdf');
  await run('sh', ['-c', 'groff -man -Tps "$1" 2>/dev/null | ps2pdf - "$2"', 'sh', manual, groff]);
  const odt = join(folder, 'libreoffice.odt');
  await run('pandoc', ['-f', 'man', manual, '-o', odt]);
  await run('soffice', [`-env:UserInstallation=file://${folder}/profile`, '--headless', '--convert-to', 'pdf', '--outdir', folder, odt], {
    timeout: 300000,
  });
  const cairo = join(folder, 'cairo.pdf');
  await run('/usr/bin/python3', [join(repoRoot, 'ui/test/samples/pdf_samples.py'), '--book', String(PAGES), cairo]);
  const samples = { groff, libreoffice: join(folder, 'libreoffice.pdf'), cairo };
  const guide = await writeLatexManual(folder);
  return guide ? { ...samples, latex: guide } : samples;
}

const LATEX_MANUAL = '/usr/share/texlive/texmf-dist/source/latex/koma-script/doc';

/**
 * The KOMA-Script guide set by latex and dvipdfmx in one pass (references stay "??"). latex stops at the first
 * example file the sources do not hold, 140 pages in, and the pages up to there are the sample. Undefined when
 * the sources are not installed.
 */
async function writeLatexManual(folder) {
  if (!(await access(join(LATEX_MANUAL, 'scrguide-en.tex')).then(() => true, () => false))) {
    console.log(`  (the LaTeX manual is skipped: ${LATEX_MANUAL} is missing; texlive-latex-recommended holds it)`);
    return undefined;
  }
  const dir = join(folder, 'latex');
  await cp(LATEX_MANUAL, dir, { recursive: true });
  await run('latex', ['-interaction=batchmode', 'scrguide-en.tex'], { cwd: dir, timeout: 300000 }).catch(() => undefined);
  await run('dvipdfmx', ['-q', 'scrguide-en.dvi'], { cwd: dir });
  return join(dir, 'scrguide-en.pdf');
}

/**
 * Our words against pdftotext's. A word of ours that pdftotext never gives but that splits into two or more of
 * its words is glued; two neighbouring words of ours that pdftotext gives as one, where one of them is no word of
 * its own there, are a space inside a word.
 */
function compareWords(ours, reference) {
  const counts = new Map();
  for (const word of reference) counts.set(word, (counts.get(word) ?? 0) + 1);
  const known = (word) => counts.has(word);
  const splits = (word) => {
    // Whether the word is two or more known words written together.
    const reach = new Array(word.length + 1).fill(0);
    reach[0] = 1;
    for (let end = 1; end <= word.length; end++) {
      for (let start = Math.max(0, end - 40); start < end; start++) {
        if (reach[start] > 0 && known(word.slice(start, end))) reach[end] = Math.max(reach[end], reach[start] + 1);
      }
    }
    return reach[word.length] > 2;
  };
  let glued = 0;
  let inside = 0;
  const examples = { glued: [], inside: [] };
  for (let index = 0; index < ours.length; index++) {
    const word = ours[index];
    if (!known(word) && splits(word)) {
      glued++;
      if (examples.glued.length < 5) examples.glued.push(word);
    }
    const next = ours[index + 1];
    if (next !== undefined && known(word + next) && (!known(word) || !known(next))) {
      inside++;
      if (examples.inside.length < 5) examples.inside.push(`${word} ${next}`);
    }
  }
  return { words: ours.length, reference: reference.length, glued, inside, examples };
}

async function measureWords() {
  const folder = await mkdtemp(join(tmpdir(), 'quorvel-pdf-words-'));
  const app = await startApp();
  try {
    const samples = await writeWordSamples(folder);
    await app.session.setTimeouts({ script: 600000 });
    console.log(`Words of PDFs from real writers against pdftotext (load ${loadavg().map((value) => value.toFixed(2)).join(' ')})`);
    for (const [writer, file] of Object.entries(samples)) {
      const { stdout } = await run('pdftotext', ['-enc', 'UTF-8', file, '-'], { maxBuffer: 64 << 20 });
      const result = await app.executeAsync(
        `const [path, done] = arguments;
         (async () => {
           const reply = await fetch('ipc://localhost/read_binary_file', {
             method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }),
           });
           const blocks = await window.quorvelConverters.pdfToBlocks(await reply.arrayBuffer());
           done({ text: blocks.map((block) => block.content).join('\\n') });
         })().catch((error) => done({ error: String(error) }));`,
        [file],
      );
      if (result.error) throw new Error(result.error);
      const words = (text) => text.split(/\s+/).filter((word) => word !== '');
      const found = compareWords(words(result.text), words(stdout));
      const kept = wordsKept(stdout, result.text);
      console.log(
        `  ${writer.padEnd(12)} ${String(found.words).padStart(6)} words (pdftotext ${found.reference}): ` +
          `lost ${kept.all - kept.kept} of ${kept.all} (${((100 * (kept.all - kept.kept)) / kept.all).toFixed(2)} %, aim at most 0.3 %), ` +
          `${found.glued} glued, ${found.inside} spaces inside words; e.g. ${JSON.stringify(found.examples)}`,
      );
    }
  } finally {
    await app.quit();
    await rm(folder, { recursive: true, force: true });
  }
}

await (WORDS ? measureWords() : main());
