// Word and PDF import in the real app, against pandoc's and poppler's own reading of the same files.
//
// Fidelity: Word files written by pandoc (the README files of ui/node_modules and this project's) and the same
// files saved again by LibreOffice, with LibreOffice's sample of a link with a fragment, a picture in a sentence
// and a cell of two paragraphs; PDF files set by LaTeX with dvipdfmx, by groff (the bash manual, through
// ps2pdf) and by LibreOffice. Each is converted in the packaged web view and written as Markdown by the
// export's writer; printed per file: the share of the reference's words (pandoc's plain text, pdftotext) in
// the Markdown (aim: at least 99.5 %), broken link addresses (aim: none), pictures against pandoc's (aim: all).
//
// Hostile Word files, each in an app of its own: 3.2 million short paragraphs (120 MiB unpacked), tables
// nested 128 deep, a 1 MB file whose document part unpacks to 1 GiB, and a document at the bound of
// paragraphs. Printed: the time to the answer (aim: under 10 s), the window's longest pause (gaps of a 10 ms
// timer in the page; aim: none over 200 ms) and the web process's peak memory (aim: under 1.5 GiB).
//   dbus-run-session -- xvfb-run -a node bench/word_pdf_bench.mjs [fidelity|hostile]
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';

import { referenceText, wordsKept, writeGuidePdf, writeSettingsDocx } from '../tests/e2e/documentSamples.mjs';
import { repoRoot, startApp } from '../tests/e2e/harness.mjs';
import { webProcessMemory } from './processes.mjs';

const run = promisify(execFile);
const only = process.argv[2];
const BIG = { maxBuffer: 256 * 1024 * 1024 };

const load = () => loadavg().map((value) => value.toFixed(2)).join(' ');

async function writeFidelityFiles(folder) {
  const word = join(folder, 'word');
  const office = join(folder, 'office');
  const pdf = join(folder, 'pdf');
  await Promise.all([word, office, pdf].map((dir) => mkdir(dir)));
  const modules = join(repoRoot, 'ui/node_modules');
  const readmes = [join(repoRoot, 'README.md')];
  for (const name of (await readdir(modules)).sort()) {
    const file = join(modules, name, 'README.md');
    if ((await stat(file).catch(() => null))?.size > 20000) readmes.push(file);
    if (readmes.length === 12) break;
  }
  for (const file of readmes) {
    const name = `${file === readmes[0] ? 'quorvel' : basename(join(file, '..'))}.docx`;
    await run('pandoc', ['--from=gfm', '--to=docx', `--output=${join(word, name)}`, file], BIG).catch(() => undefined);
  }
  const written = (await readdir(word)).filter((name) => name.endsWith('.docx'));
  // LibreOffice saves each again, as a user of it would: fields, styles and pictures its own way.
  await run('soffice', ['--headless', '--convert-to', 'docx', '--outdir', office, ...written.map((name) => join(word, name))], {
    env: { ...process.env, HOME: office },
    ...BIG,
  });
  await writeSettingsDocx(office);
  // PDF: LaTeX with dvipdfmx, groff, LibreOffice.
  await writeGuidePdf(pdf);
  await run('sh', ['-c', 'zcat /usr/share/man/man1/bash.1.gz | groff -man -Tps 2>/dev/null | ps2pdf - "$1"', 'sh', join(pdf, 'bash-groff.pdf')]);
  await run('soffice', ['--headless', '--convert-to', 'pdf', '--outdir', pdf, join(word, 'quorvel.docx')], { env: { ...process.env, HOME: pdf } });
  const list = async (dir, pattern) => (await readdir(dir)).filter((name) => pattern.test(name)).sort().map((name) => join(dir, name));
  return [...(await list(word, /\.docx$/)), ...(await list(office, /\.docx$/)), ...(await list(pdf, /\.pdf$/))];
}

async function reference(file) {
  const text = await referenceText(file);
  if (file.endsWith('.pdf')) return { text, pictures: null };
  const markdown = (await run('pandoc', ['--from=docx', '--to=markdown', file], BIG)).stdout;
  return { text, pictures: (markdown.match(/!\[/g) ?? []).length };
}

/** Converts a file in the page: the time and the longest pause of the conversion alone, then its Markdown. */
function convertInPage(app, converter, path, withMarkdown = true) {
  return app.executeAsync(
    `const [converter, path, withMarkdown, done] = arguments;
     (async () => {
       const reply = await fetch('ipc://localhost/read_binary_file', {
         method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }),
       });
       const bytes = await reply.arrayBuffer();
       const ticks = [];
       const ticker = setInterval(() => ticks.push(performance.now()), 10);
       const start = performance.now();
       let end = null;
       const finish = (answer) => {
         end ??= performance.now();
         clearInterval(ticker);
         let previous = start;
         let longest = 0;
         for (const tick of [...ticks, end]) { longest = Math.max(longest, tick - previous); previous = tick; }
         done({ ...answer, ms: end - start, longestGap: longest });
       };
       try {
         const blocks = await window.quorvelConverters[converter](bytes);
         end = performance.now();
         const markdown = withMarkdown ? await window.quorvelConverters.blocksToMarkdown(blocks) : null;
         finish({ blocks: blocks.length, markdown });
       } catch (error) {
         finish({ error: error?.message ?? String(error) });
       }
     })();`,
    [converter, path, withMarkdown],
  );
}

async function fidelity() {
  const folder = await mkdtemp(join(tmpdir(), 'quorvel-word-pdf-bench-'));
  try {
    const files = await writeFidelityFiles(folder);
    const app = await startApp();
    try {
      await app.session.setTimeouts({ script: 600000 });
      console.log(`Fidelity (load ${load()}): words of the reference in the exported Markdown, broken links, pictures`);
      const totals = { word: { all: 0, kept: 0 }, pdf: { all: 0, kept: 0 }, broken: 0, pictures: 0, referencePictures: 0 };
      for (const file of files) {
        const kind = file.endsWith('.pdf') ? 'pdf' : 'word';
        const answer = await convertInPage(app, kind === 'pdf' ? 'pdfToBlocks' : 'docxToBlocks', file);
        const label = `${basename(join(file, '..'))}/${basename(file)}`.padEnd(34);
        if (answer.error) {
          console.log(`  ${label} failed: ${answer.error}`);
          continue;
        }
        const ref = await reference(file);
        const words = wordsKept(ref.text, answer.markdown);
        totals[kind].all += words.all;
        totals[kind].kept += words.kept;
        const links = [...answer.markdown.matchAll(/\]\(([^)\s]*(?:\s[^)]*)?)\)/g)].map((match) => match[1]);
        const broken = links.filter((url) => /["\s]|\\l/.test(url) && !url.startsWith('data:')).length;
        const pictures = (answer.markdown.match(/!\[/g) ?? []).length;
        totals.broken += broken;
        if (ref.pictures !== null) {
          totals.pictures += Math.min(pictures, ref.pictures);
          totals.referencePictures += ref.pictures;
        }
        console.log(
          `  ${label} ${String(answer.blocks).padStart(5)} blocks in ${answer.ms.toFixed(0).padStart(5)} ms (longest pause ${answer.longestGap.toFixed(0)} ms); ` +
            `words ${((100 * words.kept) / Math.max(1, words.all)).toFixed(2)} % of ${words.all}; links ${links.length}, broken ${broken}` +
            (ref.pictures === null ? '' : `; pictures ${pictures} of ${ref.pictures}`),
        );
      }
      const share = ({ all, kept }) => `${((100 * kept) / Math.max(1, all)).toFixed(2)} % of ${all}`;
      console.log(`  all Word files: words ${share(totals.word)} (aim 99.5 %); broken links ${totals.broken} (aim 0); pictures ${totals.pictures} of ${totals.referencePictures} (aim all)`);
      console.log(`  all PDF files: words ${share(totals.pdf)} (aim 99.5 %; lost against pdftotext at most 0.3 %)`);
    } finally {
      await app.quit();
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** A .docx of the minimal parts mammoth reads, its document body given, packed by the zip program. */
async function wordFile(folder, name, body, { sparse = 0 } = {}) {
  const dir = join(folder, name);
  await mkdir(join(dir, 'word'), { recursive: true });
  await mkdir(join(dir, '_rels'));
  await writeFile(
    join(dir, '[Content_Types].xml'),
    '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
  );
  await writeFile(
    join(dir, '_rels', '.rels'),
    '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
  );
  const document = join(dir, 'word', 'document.xml');
  if (sparse > 0) await run('truncate', ['-s', String(sparse), document]);
  else
    await writeFile(
      document,
      '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">' +
        `<w:body>${body}</w:body></w:document>`,
    );
  await run('zip', ['-q', '-9', '-r', join(folder, `${name}.docx`), '.'], { cwd: dir });
  await rm(dir, { recursive: true, force: true });
  return join(folder, `${name}.docx`);
}

async function hostile() {
  const folder = await mkdtemp(join(tmpdir(), 'quorvel-word-hostile-'));
  try {
    const paragraph = (n) => `<w:p><w:r><w:t>word ${n}</w:t></w:r></w:p>`;
    const cases = [
      ['3.2 million paragraphs', await wordFile(folder, 'paragraphs', '<w:p><w:r><w:t>x</w:t></w:r></w:p>'.repeat(3_200_000))],
      ['tables nested 128 deep', await wordFile(folder, 'nested', `${'<w:tbl><w:tr><w:tc>'.repeat(128)}<w:p/>${'</w:tc></w:tr></w:tbl>'.repeat(128)}`)],
      ['1 GiB of zeros', await wordFile(folder, 'bomb', '', { sparse: 1024 ** 3 })],
      ['50,000 paragraphs (the bound)', await wordFile(folder, 'bound', Array.from({ length: 50_000 }, (_, n) => paragraph(n)).join(''))],
      ['tables nested 16 deep (the bound)', await wordFile(folder, 'nested16', `${'<w:tbl><w:tr><w:tc>'.repeat(16)}<w:p><w:r><w:t>deep</w:t></w:r></w:p>${'</w:tc></w:tr></w:tbl>'.repeat(16)}`)],
    ];
    console.log(`Hostile Word files, each in a fresh app (load ${load()}): aims under 10 s, no pause over 200 ms, under 1536 MiB`);
    for (const [what, file] of cases) {
      const app = await startApp();
      try {
        await app.session.setTimeouts({ script: 600000 });
        const answer = await convertInPage(app, 'docxToBlocks', file, false);
        const peak = await webProcessMemory(app.driver.pid);
        const outcome = answer.error ? `refused: ${answer.error}` : `imported: ${answer.blocks} blocks`;
        console.log(
          `  ${what.padEnd(34)} ${(answer.ms / 1000).toFixed(1).padStart(5)} s, longest pause ${answer.longestGap.toFixed(0).padStart(5)} ms, ` +
            `web process peak ${peak.toFixed(0)} MiB; ${outcome.slice(0, 100)} (${(await stat(file)).size} bytes on disk)`,
        );
      } finally {
        await app.quit();
      }
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

if (only !== 'hostile') await fidelity();
if (only !== 'fidelity') await hostile();
