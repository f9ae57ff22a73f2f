// A very long page in the real app: it shows with its first blocks and takes in the rest a piece at a time.
// What the writer types meanwhile is saved with every block of the page, whether the page is left at once or
// stays open until all of it is in.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome } from './actions.mjs';

const LONG = '2c8d1f63-6b9f-4e66-8b68-1a4c9d2e3f01';
const OTHER = '2c8d1f63-6b9f-4e66-8b68-1a4c9d2e3f02';
// Long enough that the pieces are still going in when the first keys arrive.
const COUNT = 60000;
const id = (i) => `c${String(i).padStart(7, '0')}-0000-4000-8000-000000000000`;
const PAGE = Array.from({ length: COUNT }, (_, i) => ({
  id: id(i),
  type: 'paragraph',
  props: {},
  content: [{ type: 'text', text: `Line ${i}`, styles: {} }],
  children: [],
}));

const blockCss = (blockId) => `.bn-editor [data-id="${blockId}"]`;
// The top-level blocks in the editor, drawn or standing in for blocks far from the view.
const IN_EDITOR = `return document.querySelector('.bn-editor > .bn-block-group')?.childElementCount ?? 0`;

describe('a very long page', () => {
  let app;
  let workspace;
  const stored = async () => JSON.parse(await readFile(join(workspace, 'pages', `${LONG}.json`), 'utf8'));

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-long-page-'));
    await mkdir(join(workspace, 'pages'));
    const pages = [
      { id: LONG, title: 'Long', kind: 'page', children: [] },
      { id: OTHER, title: 'Other', kind: 'page', children: [] },
    ];
    await writeFile(join(workspace, 'manifest.json'), JSON.stringify({ version: 1, pages }, null, 2));
    await writeFile(join(workspace, 'pages', `${LONG}.json`), JSON.stringify(PAGE));
    await writeFile(join(workspace, 'pages', `${OTHER}.json`), JSON.stringify([]));
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
  });

  after(async () => {
    await app?.quit();
    await rm(workspace, { recursive: true, force: true });
  });

  // Opens the long page and types `text` at the end of its first block while the rest is still going in.
  async function typeWhileLoading(text) {
    await (await app.waitForElement(`.tree .tree-row[data-id="${LONG}"]`)).click();
    await app.waitForElement(blockCss(id(0)), { timeout: 120000 });
    await app.execute(
      `const inline = document.querySelector(arguments[0] + ' .bn-inline-content');
       inline.closest('.bn-editor').focus();
       const range = document.createRange();
       range.selectNodeContents(inline);
       range.collapse(false);
       getSelection().removeAllRanges();
       getSelection().addRange(range);`,
      [blockCss(id(0))],
    );
    await app.type('.bn-editor', text);
    await waitFor(() => app.execute(`return document.querySelector(arguments[0]).textContent`, [blockCss(id(0))]).then((t) => t.endsWith(text)), {
      what: 'the keys to reach the first block',
    });
    assert.ok((await app.execute(IN_EDITOR)) < COUNT, 'the page was all in before the keys');
  }

  const ids = (blocks) => blocks.map((block) => block.id);

  test('leaving the page while it goes in saves the edit with every block', async () => {
    await typeWhileLoading(' left');
    await (await app.waitForElement(`.tree .tree-row[data-id="${OTHER}"]`)).click();
    const blocks = await waitFor(async () => {
      const found = await stored();
      return JSON.stringify(found[0]).includes('Line 0 left') ? found : false;
    }, { timeout: 60000, what: 'the edit to be saved' });
    assert.deepEqual(ids(blocks), ids(PAGE));
    assert.deepEqual(blocks.slice(1).map((block) => block.content[0].text), PAGE.slice(1).map((block) => block.content[0].text));
  });

  test('an edit while the page goes in is saved with every block, and the page then ends in an empty paragraph', async () => {
    await typeWhileLoading(' kept');
    await waitFor(async () => (await app.execute(IN_EDITOR)) >= COUNT, { timeout: 300000, what: 'the whole page in the editor' });
    const blocks = await waitFor(async () => {
      const found = await stored();
      return found.length === COUNT + 1 && JSON.stringify(found[0]).includes(' kept') ? found : false;
    }, { timeout: 60000, what: 'the whole page to be saved' });
    assert.deepEqual(ids(blocks.slice(0, COUNT)), ids(PAGE));
    assert.equal(blocks[COUNT].type, 'paragraph');
    assert.deepEqual(blocks[COUNT].content, []);
    assert.equal(blocks[COUNT - 1].content[0].text, `Line ${COUNT - 1}`);
  });
});
