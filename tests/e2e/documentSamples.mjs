// Word and PDF files written by real writers for the exchange suite and the Word and PDF benchmark, and the
// measure both hold them to: the share of the words pdftotext or pandoc reads in a file that a text holds.
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { repoRoot } from './harness.mjs';

const run = promisify(execFile);
const samples = join(repoRoot, 'ui/test/samples');
const BIG = { maxBuffer: 256 * 1024 * 1024 };

/** The words of a text, ligatures and letter case folded, as a count per word. */
function wordCounts(text) {
  const counts = new Map();
  for (const word of text.normalize('NFKC').toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? []) {
    counts.set(word, (counts.get(word) ?? 0) + 1);
  }
  return counts;
}

/** How many of the reference's words (each as often as it occurs there) the text holds, of how many. */
export function wordsKept(reference, text) {
  const have = wordCounts(text);
  let all = 0;
  let kept = 0;
  for (const [word, count] of wordCounts(reference)) {
    all += count;
    kept += Math.min(count, have.get(word) ?? 0);
  }
  return { all, kept, share: all === 0 ? 1 : kept / all };
}

/** What pdftotext (for a PDF) or pandoc (for a Word file) reads of a file, as plain text. */
export async function referenceText(file) {
  if (file.endsWith('.pdf')) return (await run('pdftotext', [file, '-'], BIG)).stdout;
  return (await run('pandoc', ['--from=docx', '--to=plain', file], BIG)).stdout;
}

/** ui/test/samples/guide.tex set by LaTeX in Latin Modern and turned into PDF by dvipdfmx: folder/guide.pdf. */
export async function writeGuidePdf(folder) {
  await mkdir(folder, { recursive: true });
  await copyFile(join(samples, 'guide.tex'), join(folder, 'guide.tex'));
  await run('latex', ['-interaction=batchmode', 'guide.tex'], { cwd: folder });
  await run('dvipdfmx', ['-q', 'guide.dvi'], { cwd: folder });
  return join(folder, 'guide.pdf');
}

/**
 * ui/test/samples/settings.fodt with a PNG picture drawn by cairo, saved as Word by LibreOffice:
 * folder/settings.docx. LibreOffice is run with the folder as its home, so runs do not share a profile.
 */
export async function writeSettingsDocx(folder) {
  await mkdir(folder, { recursive: true });
  await run('/usr/bin/python3', [join(samples, 'draw_png.py'), join(folder, 'gear.png'), '6', '4', '0.1', '0.4', '0.8']);
  const picture = (await readFile(join(folder, 'gear.png'))).toString('base64');
  const fodt = (await readFile(join(samples, 'settings.fodt'), 'utf8')).replace('PICTURE', picture);
  await writeFile(join(folder, 'settings.fodt'), fodt);
  await run('soffice', ['--headless', '--convert-to', 'docx', '--outdir', folder, join(folder, 'settings.fodt')], {
    env: { ...process.env, HOME: folder },
  });
  return join(folder, 'settings.docx');
}
