// Long pastes through the web view's own clipboard in the real app: text of tens of thousands of lines lands
// whole and in order at the cursor's block, is saved whole, and one undo takes it back; a paste of blank lines
// adds nothing; links to addresses that run script arrive as text. (Their times: bench/paste_bench.mjs.)
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { copyToClipboard, openWorkspaceFromWelcome, pressKeys } from './actions.mjs';
import { sleep, startApp, waitFor } from './harness.mjs';
import { END, withControl } from './keys.mjs';

const PAGE = '5d1f0c20-0000-4000-8000-000000000001';
const text = (value) => [{ type: 'text', text: value, styles: {} }];
const CONTENT = [
  { id: 'l-title', type: 'heading', props: { level: 1 }, content: text('Long paste'), children: [] },
  { id: 'l-before', type: 'paragraph', props: {}, content: text('Before'), children: [] },
  { id: 'l-empty', type: 'paragraph', props: {}, content: [], children: [] },
  { id: 'l-after', type: 'paragraph', props: {}, content: text('After'), children: [] },
];

async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'));
  const manifest = { version: 1, pages: [{ id: PAGE, title: 'Long paste', kind: 'page', children: [] }] };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
  await writeFile(join(folder, 'pages', `${PAGE}.json`), JSON.stringify(CONTENT));
}

// The top-level blocks under the page column's middle, from its top to its bottom: id and text, or a null text
// for a block that stands in undrawn.
const SHOWN_BLOCKS = `
  const column = document.querySelector('.main').getBoundingClientRect();
  const editor = document.querySelector('.bn-editor').getBoundingClientRect();
  const x = editor.left + editor.width / 2;
  const blocks = [];
  for (let y = column.top + 5; y < column.bottom - 5; y += 8) {
    const block = document.elementFromPoint(x, y)?.closest('.bn-editor > .bn-block-group > *');
    if (!block || blocks.at(-1)?.element === block) continue;
    const drawn = !block.classList.contains('far-block');
    blocks.push({ element: block, id: block.dataset.id ?? null, text: drawn ? block.querySelector('.bn-inline-content')?.textContent ?? '' : null });
  }
  return blocks.map(({ id, text }) => ({ id, text }));`;

const inlineOf = (blockId) => `.bn-editor [data-id="${blockId}"] .bn-inline-content`;
const textOf = (block) => (Array.isArray(block.content) ? block.content.map((item) => item.text ?? '').join('') : '');

describe('long pastes', () => {
  let app;
  let workspace;
  const stored = async () => JSON.parse(await readFile(join(workspace, 'pages', `${PAGE}.json`), 'utf8'));
  const storedWhere = (check, what) =>
    waitFor(async () => {
      const blocks = await stored();
      return check(blocks) ? blocks : false;
    }, { what, timeout: 120000, interval: 250 });

  async function pasteInto(blockId) {
    await app.click(inlineOf(blockId));
    await withControl(app, 'v');
  }

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-long-paste-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${PAGE}"]`);
    await app.click(`.tree .tree-row[data-id="${PAGE}"]`);
    await app.waitForElement(inlineOf('l-after'), { timeout: 20000 });
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('80,000 blank lines add nothing and leave the page to edit', async () => {
    await copyToClipboard(app, '\n'.repeat(80000));
    await pasteInto('l-before');
    await pressKeys(app, END, '!');
    const blocks = await storedWhere((list) => list.some((block) => textOf(block) === 'Before!'), 'the typed mark');
    assert.deepEqual(blocks.map(textOf).slice(0, 4), ['Long paste', 'Before!', '', 'After']);
    assert.equal((await app.findAll('.paste-prompt')).length, 0);
  });

  test('40,000 lines of prose land whole and in order in the empty paragraph, saved whole; one undo takes them back', async () => {
    const lines = Array.from({ length: 40000 }, (_, i) => (i % 2 ? '' : `Line ${i} of ordinary prose.`));
    await copyToClipboard(app, lines.join('\n'));
    await pasteInto('l-empty');
    const blocks = await storedWhere((list) => list.length >= 20000 + 3, 'the pasted paragraphs');
    const texts = blocks.map(textOf);
    assert.deepEqual(texts.slice(0, 2), ['Long paste', 'Before!']);
    assert.deepEqual(texts.slice(2, 20002), lines.filter((line) => line !== ''));
    assert.deepEqual(texts.slice(20002, 20003), ['After']);
    assert.equal(await app.execute(`return document.querySelector('.bn-editor > .bn-block-group').childElementCount`), blocks.length);

    await app.click(inlineOf('l-after'));
    await withControl(app, 'z');
    const undone = await storedWhere((list) => list.length < 100, 'the paste undone');
    assert.deepEqual(undone.map(textOf).slice(0, 4), ['Long paste', 'Before!', '', 'After']);
  });

  test('a long paste is drawn where the page is scrolled to, and what is typed there is saved', async () => {
    const lines = Array.from({ length: 40000 }, (_, i) => (i % 2 ? '' : `Line ${i} of ordinary prose.`));
    await copyToClipboard(app, lines.join('\n'));
    await pasteInto('l-empty');
    const pasted = await storedWhere((list) => list.length >= 20000 + 3, 'the pasted paragraphs');
    // Blocks far from the view stand in, empty.
    assert.ok((await app.execute(`return document.querySelectorAll('.bn-editor .far-block').length`)) > 10000);

    const column = await app.find('.main');
    const height = await app.execute(`return document.querySelector('.main').scrollHeight`);
    await app.session.performActions([
      { type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', origin: column.toJSON(), x: 0, y: 0, deltaX: 0, deltaY: Math.round(height / 2) }] },
    ]);
    await app.session.releaseActions();
    const scrollTop = () => app.execute(`return document.querySelector('.main').scrollTop`);
    await waitFor(async () => {
      const first = await scrollTop();
      await sleep(300);
      return first > height / 4 && first === (await scrollTop());
    }, { what: 'the scroll to rest in the middle of the page' });

    // Every block in view is drawn with its text, in the page's order.
    const shown = await waitFor(async () => {
      const blocks = await app.execute(SHOWN_BLOCKS);
      return blocks.length > 10 && blocks.every((block) => block.text !== null) ? blocks : false;
    }, { what: 'the blocks in view drawn' });
    const order = shown.map((block) => Number(/^Line (\d+) of ordinary prose\.$/.exec(block.text)?.[1]));
    assert.ok(order.every((n, i) => Number.isInteger(n) && (i === 0 || n === order[i - 1] + 2)), `in order: ${order.join(' ')}`);
    assert.ok(order[0] > 5000 && order[0] < 35000, `in the middle: ${order[0]}`);

    const typedInto = shown[Math.floor(shown.length / 2)];
    await app.click(inlineOf(typedInto.id));
    await pressKeys(app, END, '!');
    const typed = await storedWhere((list) => list.some((block) => textOf(block) === `${typedInto.text}!`), 'the typed mark');
    assert.equal(typed.length, pasted.length);

    // The page's end, reached by its key, is drawn.
    await withControl(app, END);
    await waitFor(() => app.execute(`return document.querySelector(arguments[0])?.textContent === 'After'`, [inlineOf('l-after')]), {
      what: 'the last block drawn',
    });

    await withControl(app, 'z');
    await withControl(app, 'z');
    const undone = await storedWhere((list) => list.length < 100, 'the paste undone');
    assert.deepEqual(undone.map(textOf).slice(0, 4), ['Long paste', 'Before!', '', 'After']);
    assert.equal(await app.execute(`return document.querySelectorAll('.bn-editor .far-block').length`), 0);
  });

  test('a long line that is no Markdown goes in at the cursor, read off the window\'s thread', async () => {
    const line = '[a'.repeat(30000);
    await copyToClipboard(app, line);
    await app.click(inlineOf('l-after'));
    await pressKeys(app, END);
    await withControl(app, 'v');
    const blocks = await storedWhere((list) => list.some((block) => textOf(block).startsWith('After[a')), 'the pasted line');
    assert.equal(textOf(blocks.find((block) => block.id === 'l-after')), `After${line}`);
    assert.equal((await app.findAll('.paste-prompt')).length, 0);
  });

  test('Markdown pasted as Markdown keeps a javascript: link as its text and an https link as a link', async () => {
    await copyToClipboard(app, '# Links\n\n[run](javascript:alert(1)) and [page](data:text/html,<b>x</b>) and [site](https://example.com/)');
    await pasteInto('l-empty');
    await (await app.waitForElement('.paste-prompt .paste-markdown')).click();
    const blocks = await storedWhere((list) => list.some((block) => textOf(block) === 'Links'), 'the pasted Markdown');
    const line = blocks[blocks.findIndex((block) => textOf(block) === 'Links') + 1];
    assert.deepEqual(
      line.content.map((item) => (item.type === 'link' ? `link ${item.href} ${textOf(item)}` : `text ${item.text}`)),
      ['text run and page and ', 'link https://example.com/ site'],
    );
    assert.equal(await app.execute(`return document.querySelectorAll('.bn-editor a[href^="javascript:"], .bn-editor a[href^="data:"]').length`), 0);
    assert.equal(await app.execute(`return document.querySelectorAll('.bn-editor a[href="https://example.com/"]').length`), 1);
  });

  test('a Markdown list answered in the prompt with the pointer goes in whole, and the keys go on after it', async () => {
    const items = Array.from({ length: 3000 }, (_, i) => `item ${i}`);
    const listed = (list) => list.filter((block) => block.type === 'bulletListItem').map(textOf);
    await copyToClipboard(app, items.map((item) => `- ${item}`).join('\n'));
    await app.click(inlineOf('l-after'));
    await pressKeys(app, END);
    await withControl(app, 'v');
    await (await app.waitForElement('.paste-prompt .paste-markdown')).click();
    await waitFor(() => app.execute(`return document.activeElement?.classList.contains('ProseMirror')`), { what: 'the editor to have the keys' });
    await storedWhere((list) => listed(list).length === items.length, 'the whole list');
    await pressKeys(app, 'Q', 'z');
    const blocks = await storedWhere((list) => JSON.stringify(list).includes('Qz'), 'the typed keys');
    assert.deepEqual(listed(blocks), [...items.slice(0, -1), `${items.at(-1)}Qz`]);
  });
});
