// Word and PDF files converted inside the packaged web view: the bytes come through the host's
// read_binary_file as an import reads them, the converters load their chunks from the application's origin
// inside its policy, and pdf.js parses in its own worker. The files are written by real writers at test time.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { repoRoot, startApp } from './harness.mjs';

const run = promisify(execFile);

let app;
let samples;

before(async () => {
  samples = await mkdtemp(join(tmpdir(), 'quorvel-convert-'));
  // Debian's interpreter, which has the cairo bindings; a python3 found first on PATH may not.
  await run('/usr/bin/python3', [join(repoRoot, 'ui/src/convert/testing/pdf_samples.py'), samples]);
  app = await startApp();
  await app.session.setTimeouts({ script: 120000 });
});

after(async () => {
  await app?.quit();
  await rm(samples, { recursive: true, force: true });
});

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
