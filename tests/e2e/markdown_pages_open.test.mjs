// Pages whose text carries styles the editor holds only apart: inline code in a link's text and code that is
// also bold. Imported from a file, stored that way by hand, or pasted, each page opens in the real window with
// its text, its link address and its other styles, and a stored page's file stays as it is until it is edited.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { clickTopBarEntry, collectScriptErrors, openWorkspaceFromWelcome, pressKeys, scriptErrors, textsOf } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { END, withControl } from './keys.mjs';

const MARKDOWN = ['# Marks', '', 'See [`api.js`](./api.js)', '', '**`make`** builds it', ''].join('\n');
const STORED_ID = '5d2c3f9e-7a1b-4c2d-8e3f-000000000001';
const STORED = [
  { id: 's-title', type: 'heading', props: { level: 1 }, content: [{ type: 'text', text: 'Stored', styles: {} }], children: [] },
  {
    id: 's-line',
    type: 'paragraph',
    props: {},
    content: [
      { type: 'link', href: 'https://example.com/api', content: [{ type: 'text', text: 'api', styles: { code: true } }] },
      { type: 'text', text: ' and ', styles: {} },
      { type: 'text', text: 'make', styles: { bold: true, code: true } },
    ],
    children: [],
  },
];

let app;
let root;
let workspace;
let screenshots;

async function manifestOf() {
  return JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
}

// Script errors of the page since the suite started, and whether the editor area fell into its error view.
async function pageFaults() {
  return { errors: await scriptErrors(app), crashed: await app.execute(`return document.querySelector('.crash-view') !== null`) };
}

async function editorShows(text) {
  await waitFor(() => app.execute(`return document.querySelector('.bn-editor')?.textContent.includes(arguments[0]) ?? false`, [text]), {
    what: `the editor to show ${text}`,
    timeout: 20000,
  });
}

function drawnMarks() {
  return app.execute(
    `const editor = document.querySelector('.bn-editor');
     return {
       links: [...editor.querySelectorAll('a')].map((a) => [a.getAttribute('href'), a.textContent]),
       bold: [...editor.querySelectorAll('strong')].map((el) => el.textContent),
       code: [...editor.querySelectorAll('code')].map((el) => el.textContent),
     };`,
  );
}

async function saveScreenshot(name) {
  await writeFile(join(screenshots, name), await app.session.screenshot());
}

before(async () => {
  root = await mkdtemp(join(tmpdir(), 'quorvel-marks-'));
  workspace = join(root, 'Marks');
  screenshots = process.env.QUORVEL_SCREENSHOTS ?? root;
  await mkdir(join(workspace, 'pages'), { recursive: true });
  await writeFile(join(workspace, 'pages', `${STORED_ID}.json`), JSON.stringify(STORED));
  await writeFile(
    join(workspace, 'manifest.json'),
    JSON.stringify({ version: 1, pages: [{ id: STORED_ID, title: 'Stored', kind: 'page', children: [] }] }),
  );
  await writeFile(join(root, 'refused.md'), MARKDOWN);

  app = await startApp();
  await app.waitForElement('.welcome');
  await collectScriptErrors(app);
  await openWorkspaceFromWelcome(app, workspace);
  await app.waitForElement(`.tree .tree-row[data-id="${STORED_ID}"]`);
});

after(async () => {
  await app?.quit();
  if (root) await rm(root, { recursive: true, force: true });
});

describe('text the editor holds only apart', () => {
  test('an imported file with code in a link and bold code opens with its link and its bold', async () => {
    const before = await manifestOf();
    await app.answerDialogs(join(root, 'refused.md'));
    await clickTopBarEntry(app, 'file', 'Import file');
    const choice = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith('One page')) ?? null`),
      { what: 'the Markdown options dialog' },
    );
    await choice.click();
    const manifest = await waitFor(async () => {
      const current = await manifestOf();
      return current.pages.length === before.pages.length + 1 ? current : false;
    }, { what: 'the imported page' });
    const page = manifest.pages.at(-1);
    await waitFor(async () => (await app.execute(`return document.querySelector('.tree-row.selected')?.dataset.id`)) === page.id, {
      what: 'the imported page to open',
    });
    await editorShows('builds it');
    await saveScreenshot('imported-marks.png');
    assert.deepEqual(await pageFaults(), { errors: [], crashed: false });
    assert.deepEqual(await drawnMarks(), { links: [['./api.js', 'api.js']], bold: ['make'], code: [] });

    // Opened again from the tree, it still opens.
    await app.click(`.tree .tree-row[data-id="${STORED_ID}"]`);
    await editorShows('Stored');
    await app.click(`.tree .tree-row[data-id="${page.id}"]`);
    await editorShows('builds it');
    assert.deepEqual(await pageFaults(), { errors: [], crashed: false });
  });

  test('a stored page with those items opens, and its file changes only once it is edited', async () => {
    await app.click(`.tree .tree-row[data-id="${STORED_ID}"]`);
    await editorShows('api and make');
    assert.deepEqual(await pageFaults(), { errors: [], crashed: false });
    assert.deepEqual(await drawnMarks(), { links: [['https://example.com/api', 'api']], bold: ['make'], code: [] });
    await new Promise((done) => setTimeout(done, 1500));
    assert.deepEqual(JSON.parse(await readFile(join(workspace, 'pages', `${STORED_ID}.json`), 'utf8')), STORED);

    await app.click('.bn-editor [data-id="s-line"] .bn-inline-content');
    await pressKeys(app, END, '!');
    const saved = await waitFor(async () => {
      const blocks = JSON.parse(await readFile(join(workspace, 'pages', `${STORED_ID}.json`), 'utf8'));
      return blocks.find((block) => block.id === 's-line')?.content.at(-1)?.text?.endsWith('!') ? blocks : false;
    }, { what: 'the edited page to be saved', timeout: 15000 });
    assert.deepEqual(saved.find((block) => block.id === 's-line').content, [
      { type: 'link', href: 'https://example.com/api', content: [{ type: 'text', text: 'api', styles: {} }] },
      { type: 'text', text: ' and ', styles: {} },
      { type: 'text', text: 'make!', styles: { bold: true } },
    ]);
  });

  test('the same Markdown pasted as Markdown is inserted', async () => {
    await app.click(`.tree .tree-row[data-id="${STORED_ID}"]`);
    await editorShows('Stored');
    await app.execute(
      `const holder = document.createElement('textarea');
       holder.className = 'clipboard-source';
       holder.value = arguments[0];
       document.body.appendChild(holder);
       holder.focus();
       holder.select();`,
      ['Pasted [`cli.js`](./cli.js) and **`test`** runs'],
    );
    await withControl(app, 'c');
    await app.execute(`document.querySelector('.clipboard-source').remove()`);
    await app.click('.bn-editor [data-id="s-line"] .bn-inline-content');
    await withControl(app, 'v');
    await (await app.waitForElement('.paste-prompt .paste-markdown')).click();
    await editorShows('Pasted cli.js and test runs');
    assert.deepEqual(await textsOf(app, '.error-bar'), []);
    assert.deepEqual(await pageFaults(), { errors: [], crashed: false });
    assert.deepEqual((await drawnMarks()).links.at(-1), ['./cli.js', 'cli.js']);
  });
});
