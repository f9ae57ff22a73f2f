// Word and PDF files converted inside the packaged web view: the bytes come through the host's
// read_binary_file as an import reads them, the converters load their chunks from the application's origin
// inside its policy, and pdf.js parses in its own worker. The files are written by real writers at test time.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { repoRoot, startApp } from './harness.mjs';

const run = promisify(execFile);
const sampleWriters = join(repoRoot, 'ui/test/samples');

let app;
let samples;

before(async () => {
  samples = await mkdtemp(join(tmpdir(), 'quorvel-convert-'));
  // Debian's interpreter, which has the cairo bindings; a python3 found first on PATH may not.
  await run('/usr/bin/python3', [join(sampleWriters, 'pdf_samples.py'), samples]);
  await writeWordSample();
  app = await startApp();
  await app.session.setTimeouts({ script: 120000 });
});

after(async () => {
  await app?.quit();
  await rm(samples, { recursive: true, force: true });
});

// A Word file written by pandoc: a title, Word's two quote styles, a list and a PNG picture drawn by cairo.
const WORD_SAMPLE = `---
title: Trip Notes
---

::: {custom-style="Quote"}
Well begun is half done.
:::

::: {custom-style="Intense Quote"}
Mind the gap.
:::

- rope
- lamp

![](dot.png)
`;

async function writeWordSample() {
  await run('/usr/bin/python3', [join(sampleWriters, 'draw_png.py'), join(samples, 'dot.png'), '5', '5', '0.1', '0.4', '0.8']);
  await writeFile(join(samples, 'trip.md'), WORD_SAMPLE);
  await run('pandoc', ['--from=markdown', '--to=docx', '--output=trip.docx', 'trip.md'], { cwd: samples });
}

// Reads a file through the host and hands its bytes to a converter in the page; answers the blocks, or the
// error's name and message, and whether the bytes were still whole afterwards.
function convert(converter, file) {
  return app.executeAsync(
    `const [converter, path, done] = arguments;
     (async () => {
       const reply = await fetch('ipc://localhost/read_binary_file', {
         method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }),
       });
       const bytes = await reply.arrayBuffer();
       const size = bytes.byteLength;
       try {
         const blocks = await window.quorvelConverters[converter](bytes);
         done({ blocks, bytesKept: bytes.byteLength === size });
       } catch (error) {
         done({ error: { name: error?.name, message: error?.message ?? String(error) } });
       }
     })();`,
    [converter, join(samples, file)],
  );
}

test('the main script the start page loads holds neither pdf.js nor mammoth', async () => {
  const main = await app.executeAsync(
    `const done = arguments[0];
     const source = document.querySelector('script[type="module"][src]').src;
     fetch(source).then((reply) => reply.text()).then((text) => done({ source, text }));`,
  );
  assert.match(main.source, /^quorvel:\/\/localhost\/assets\/index-[\w-]{8}\.js$/);
  // Texts only these libraries carry: pdf.js names itself on the global object, and mammoth tells a file
  // without a document part in these words.
  assert.equal(main.text.includes('pdfjsLib'), false, 'pdf.js is in the main script');
  assert.equal(main.text.includes('Could not find main document part'), false, 'mammoth is in the main script');
});

describe('PDF', () => {
  test('pdf.js loads at the first conversion and parses in its worker from the application origin', async () => {
    // pdf.js announces itself as globalThis.pdfjsLib when its chunk runs, and its worker module as
    // globalThis.pdfjsWorker in whichever thread evaluates it. Workers the page starts are noted on the way.
    const before = await app.execute(
      `window.startedWorkers = [];
       const PageWorker = window.Worker;
       window.Worker = class extends PageWorker {
         constructor(url, options) {
           window.startedWorkers.push({ url: new URL(url, location.href).href, type: options?.type });
           super(url, options);
         }
       };
       return { library: typeof globalThis.pdfjsLib, workerOnPage: typeof globalThis.pdfjsWorker };`,
    );
    assert.deepEqual(before, { library: 'undefined', workerOnPage: 'undefined' });

    const answer = await convert('pdfToBlocks', 'two-pages.pdf');
    assert.deepEqual(answer, {
      blocks: [
        { type: 'heading', props: { level: 1 }, content: 'First page' },
        {
          type: 'paragraph',
          content: 'This paragraph is set in ten points and it runs on to the very bottom of the first page, ' +
            'where its last line still reaches the right edge of the column as',
        },
        { type: 'paragraph', content: 'if the text went on, but a paragraph never runs across the break between two pages.' },
        { type: 'heading', props: { level: 1 }, content: 'Second page' },
        { type: 'paragraph', content: 'The second page ends here.' },
      ],
      bytesKept: true,
    });

    const afterwards = await app.execute(
      `return { library: typeof globalThis.pdfjsLib, workerOnPage: typeof globalThis.pdfjsWorker,
                workers: window.startedWorkers };`,
    );
    assert.equal(afterwards.library, 'object');
    assert.equal(afterwards.workerOnPage, 'undefined', 'the worker module ran on the page thread');
    assert.equal(afterwards.workers.length, 1);
    assert.match(afterwards.workers[0].url, /^quorvel:\/\/localhost\/assets\/pdf\.worker\.min-[\w-]{8}\.mjs$/);
    assert.equal(afterwards.workers[0].type, 'module');
  });

  test('the layout reading in the web view: lists, hyphens and paragraph ends', async () => {
    const { blocks } = await convert('pdfToBlocks', 'lists.pdf');
    assert.deepEqual(blocks.map((block) => [block.type, block.content]), [
      ['paragraph', 'Lists in a document come with marks, with numbers, or only with an indent that sets them apart.'],
      ['bulletListItem', 'apples'],
      ['bulletListItem', 'pears'],
      ['bulletListItem', 'plums'],
      ['numberedListItem', 'first step'],
      ['numberedListItem', 'second step'],
      ['paragraph', '2024. A year of growth'],
      ['paragraph', 'Steps:'],
      ['bulletListItem', 'Open the lid of the box and pour the water in slowly until it reaches the line'],
      ['bulletListItem', 'Close the lid'],
      ['bulletListItem', 'marked item'],
      ['bulletListItem', 'an indented line after it'],
      ['paragraph', 'After the lists the text goes on as plain body text at the left margin of the page.'],
    ]);
  });

  test('a scan without text gives one empty paragraph', async () => {
    assert.deepEqual(await convert('pdfToBlocks', 'scan.pdf'), {
      blocks: [{ type: 'paragraph', content: '' }],
      bytesKept: true,
    });
  });

  test('damaged and locked files reject with pdf.js\'s errors, and the worker goes on serving', async () => {
    const answers = await Promise.all(['damaged.pdf', 'locked.pdf', 'scan.pdf'].map((file) => convert('pdfToBlocks', file)));
    assert.deepEqual(answers, [
      { error: { name: 'InvalidPDFException', message: 'Invalid PDF structure.' } },
      { error: { name: 'PasswordException', message: 'No password given' } },
      { blocks: [{ type: 'paragraph', content: '' }], bytesKept: true },
    ]);
    assert.equal(await app.execute('return window.startedWorkers.length'), 1, 'one worker serves every document');
  });
});

describe('Word', () => {
  test('title, quotes, list and picture come through', async () => {
    const { blocks, bytesKept } = await convert('docxToBlocks', 'trip.docx');
    assert.equal(bytesKept, true);
    const textOf = (block) => (block.content ?? []).map((item) => item.text).join('');
    const png = (await readFile(join(samples, 'dot.png'))).toString('base64');
    assert.deepEqual(
      blocks.map((block) => [block.type, block.type === 'image' ? block.props.url : textOf(block), block.props?.level]),
      [
        ['heading', 'Trip Notes', 1],
        ['quote', 'Well begun is half done.', undefined],
        ['quote', 'Mind the gap.', undefined],
        ['bulletListItem', 'rope', undefined],
        ['bulletListItem', 'lamp', undefined],
        ['image', `data:image/png;base64,${png}`, undefined],
      ],
    );
  });

  test('a damaged Word file rejects with the zip reader\'s error', async () => {
    await writeFile(join(samples, 'damaged.docx'), (await readFile(join(samples, 'trip.docx'))).subarray(0, 300));
    assert.deepEqual(await convert('docxToBlocks', 'damaged.docx'), {
      error: { name: 'Error', message: "Corrupted zip: can't find end of central directory" },
    });
  });
});
