// Every key lands where it was typed while the app is busy and one core of the machine is kept busy beside it:
// caret moves and whole-page commands while a long page still goes in, the first keys of a new page's title,
// a chart's data cells typed at a normal pace; and a page opens at its top or where it was left.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { sleep, startApp, startCpuLoad, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome } from './actions.mjs';
import { ARROW_LEFT, BACKSPACE, END, ENTER, withControl } from './keys.mjs';

const LONG = '3d9e2f74-7c0a-4f77-9c79-2b5d0e3f4a01';
const OTHER = '3d9e2f74-7c0a-4f77-9c79-2b5d0e3f4a02';
const CHART = '3d9e2f74-7c0a-4f77-9c79-2b5d0e3f4a03';
// Long enough to go in by pieces, short enough that taking all of it back with an undo stays within a test's time.
const SHORTER = '3d9e2f74-7c0a-4f77-9c79-2b5d0e3f4a04';
const SHORTER_COUNT = 6000;
const COUNT = 60000;
const id = (i) => `d${String(i).padStart(7, '0')}-0000-4000-8000-000000000000`;
const lineText = (i) => `Line ${i} of the long page, written out in full`;
const PAGE = Array.from({ length: COUNT }, (_, i) => ({
  id: id(i),
  type: 'paragraph',
  props: {},
  content: [{ type: 'text', text: lineText(i), styles: {} }],
  children: [],
}));
const CHART_SPEC = {
  type: 'bar',
  data: { columns: ['Label', 'Series A', 'Series B'], rows: [['Q1', 4, 2], ['Q2', 7, 4], ['Q3', 5, 6]] },
};
const CHART_PAGE = [
  { id: 'c-title', type: 'heading', props: { level: 1 }, content: [{ type: 'text', text: 'Costs', styles: {} }], children: [] },
  { id: 'c-1', type: 'chart', props: { spec: JSON.stringify(CHART_SPEC) }, children: [] },
];

const CARET_TRIES = 8;

const blockCss = (blockId) => `.bn-editor [data-id="${blockId}"]`;

// Keys pressed one after another, with `pauseMs` between them as a typist's pace.
async function typeKeys(app, keys, pauseMs = 0) {
  const actions = [];
  for (const key of keys) {
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
    if (pauseMs > 0) actions.push({ type: 'pause', duration: pauseMs });
  }
  await app.session.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await app.session.releaseActions();
}

describe('keys while the app is busy', () => {
  let app;
  let workspace;
  let stopLoad;
  const storedPage = async (pageId) => JSON.parse(await readFile(join(workspace, 'pages', `${pageId}.json`), 'utf8'));
  const inEditor = () => app.execute(`return document.querySelector('.bn-editor .bn-block-group').childElementCount`);

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-busy-keys-'));
    await mkdir(join(workspace, 'pages'));
    const pages = [
      { id: LONG, title: 'Long', kind: 'page', children: [] },
      { id: OTHER, title: 'Other', kind: 'page', children: [] },
      { id: CHART, title: 'Costs', kind: 'page', children: [] },
      { id: SHORTER, title: 'Shorter', kind: 'page', children: [] },
    ];
    await writeFile(join(workspace, 'manifest.json'), JSON.stringify({ version: 1, pages }, null, 2));
    await writeFile(join(workspace, 'pages', `${LONG}.json`), JSON.stringify(PAGE));
    await writeFile(join(workspace, 'pages', `${OTHER}.json`), JSON.stringify([]));
    await writeFile(join(workspace, 'pages', `${CHART}.json`), JSON.stringify(CHART_PAGE));
    await writeFile(join(workspace, 'pages', `${SHORTER}.json`), JSON.stringify(PAGE.slice(0, SHORTER_COUNT)));
    stopLoad = startCpuLoad();
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
  });

  after(async () => {
    await app?.quit();
    await stopLoad?.();
    await rm(workspace, { recursive: true, force: true });
  });

  // Opening the page that is open already makes a new editor too: its blocks count only once the old
  // editor's are gone, or a click meant for the new one lands on an element that is about to go.
  async function openPage(pageId, firstBlock) {
    await app.execute(`document.querySelectorAll('.bn-editor').forEach((editor) => { editor.lvStale = true; })`);
    await (await app.waitForElement(`.tree .tree-row[data-id="${pageId}"]`)).click();
    return waitFor(
      () =>
        app.execute(
          `return [...document.querySelectorAll('.bn-editor')].some((editor) => editor.lvStale) ? null : document.querySelector(arguments[0])`,
          [blockCss(firstBlock)],
        ),
      { timeout: 120000, what: `the page ${pageId} drawn by a new editor` },
    );
  }

  // The empty page: its editor shows, and no block of the long page is left.
  async function openOther() {
    await (await app.waitForElement(`.tree .tree-row[data-id="${OTHER}"]`)).click();
    await waitFor(
      () => app.execute(`return !!document.querySelector('.bn-editor') && !document.querySelector(arguments[0])`, [blockCss(id(0))]),
      { timeout: 60000, what: 'the empty page' },
    );
  }

  // The long page, opened afresh and still going in.
  async function openLongPage() {
    await openOther();
    return openPage(LONG, id(0));
  }

  test('End, ten times Left and a key while the page goes in put the key ten characters before the end', async () => {
    for (let attempt = 0; attempt < CARET_TRIES; attempt++) {
      await openOther();
      await (await app.waitForElement(`.tree .tree-row[data-id="${LONG}"]`)).click();
      const block = await app.waitForElement(`${blockCss(id(attempt))} .bn-inline-content`, { timeout: 120000 });
      await block.click();
      await typeKeys(app, [END, ...Array(10).fill(ARROW_LEFT), '#']);
      const text = lineText(attempt);
      const wanted = `${text.slice(0, text.length - 10)}#${text.slice(text.length - 10)}`;
      await waitFor(async () => (await app.execute(`return document.querySelector(arguments[0]).textContent`, [blockCss(id(attempt))])) === wanted, {
        timeout: 20000,
        what: `the key at its place in try ${attempt + 1}`,
      });
      assert.ok((await inEditor()) < COUNT, `the page was still going in at try ${attempt + 1}`);
    }
  });

  test('Ctrl+End and Enter while the page goes in add the line after the last block', async () => {
    for (let attempt = 0; attempt < 3; attempt++) {
      await openLongPage();
      await (await app.find(`${blockCss(id(0))} .bn-inline-content`)).click();
      assert.ok((await inEditor()) < COUNT, 'the page was still going in');
      await withControl(app, END);
      await typeKeys(app, [ENTER, ...`tail${attempt}`]);
      const blocks = await waitFor(async () => {
        const found = await storedPage(LONG);
        return JSON.stringify(found).includes(`tail${attempt}`) ? found : false;
      }, { timeout: 60000, what: 'the new line to be saved' });
      const texts = blocks.map((block) => (block.content ?? []).map((item) => item.text).join(''));
      // The first blocks hold the keys of the caret test before.
      assert.deepEqual(texts.slice(CARET_TRIES, COUNT), PAGE.slice(CARET_TRIES).map((_, i) => lineText(CARET_TRIES + i)));
      assert.deepEqual(texts.slice(COUNT).filter((text) => text !== ''), Array.from({ length: attempt + 1 }, (_, i) => `tail${i}`));
    }
  });

  test('select all, Backspace and Ctrl+Z while the page goes in lose no block', async () => {
    const page = PAGE.slice(0, SHORTER_COUNT);
    // Two tries on the page while it goes in; a try that finds it all in at the click opens it again.
    for (let attempt = 0, tried = 0; tried < 2; attempt++) {
      assert.ok(attempt < 8, 'the page was all in at every click');
      await openOther();
      await openPage(SHORTER, id(0));
      await (await app.find(`${blockCss(id(0))} .bn-inline-content`)).click();
      if ((await inEditor()) >= SHORTER_COUNT) continue;
      tried += 1;
      await withControl(app, 'a');
      await typeKeys(app, [BACKSPACE]);
      await waitFor(async () => (await inEditor()) <= 1, { timeout: 60000, what: 'the whole page to be taken' });
      await withControl(app, 'z');
      // The page is whole in the editor, nothing came in behind it, and its file holds every block in order.
      await waitFor(async () => (await inEditor()) >= SHORTER_COUNT, { timeout: 120000, what: 'the page to be back' });
      // The page's own blocks: the trailing paragraph's random id may begin like theirs.
      const own = new Set(page.map((block) => block.id));
      const ids = await waitFor(async () => {
        const found = (await storedPage(SHORTER)).map((block) => block.id).filter((blockId) => own.has(blockId));
        return found.length === SHORTER_COUNT ? found : false;
      }, { timeout: 60000, what: 'every block to be saved' });
      assert.deepEqual(ids, page.map((block) => block.id));
      assert.equal(await inEditor(), SHORTER_COUNT + 1, 'the blocks and the trailing paragraph');
    }
  });

  test('a page opens at its top, and at the place it was left when opened again', async () => {
    await openLongPage();
    // All in, so that the wheel takes the view far down: that place is there again only once most of the page
    // has gone in anew, and the blocks drawn on the way there are taller than their stand-ins were.
    await waitFor(async () => (await inEditor()) >= COUNT, { timeout: 120000, what: 'the whole page in' });
    const scrollTop = () => app.execute(`return document.querySelector('.main').scrollTop`);
    // The top-level block at the top of the view and how far its top stands from the column's top.
    const placeAtTop = () =>
      app.execute(`
        const top = document.querySelector('.main').getBoundingClientRect().top;
        const blocks = document.querySelector('.bn-editor .bn-block-group').children;
        let low = 0;
        let high = blocks.length - 1;
        while (low < high) {
          const middle = (low + high) >> 1;
          if (blocks[middle].getBoundingClientRect().bottom <= top) low = middle + 1;
          else high = middle;
        }
        return [blocks[low].getAttribute('data-id'), Math.round(blocks[low].getBoundingClientRect().top - top)];`);
    // The wheel, as the user scrolls, over the page column.
    const column = await app.find('.main');
    await app.session.performActions([
      { type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', origin: column.toJSON(), x: 0, y: 0, deltaX: 0, deltaY: 1000000 }] },
    ]);
    await app.session.releaseActions();
    // Where the scroll came to rest.
    const left = await waitFor(async () => {
      const first = await scrollTop();
      await sleep(300);
      return first > 500000 && first === (await scrollTop()) ? placeAtTop() : false;
    }, { what: 'the scroll to rest' });
    await openPage(CHART, 'c-title');
    assert.equal(await scrollTop(), 0);
    await openPage(LONG, id(0));
    await waitFor(async () => {
      const [blockId, offset] = await placeAtTop();
      return blockId === left[0] && Math.abs(offset - left[1]) < 2;
    }, { timeout: 120000, what: `the long page at the place it was left, ${left[0]} at ${left[1]} px` });
  });

  test('the first keys of a new page\'s title, typed at once after the click, all reach the title', async () => {
    for (let attempt = 0; attempt < 8; attempt++) {
      // Right after leaving a long page, the slowest start for a new page.
      await openLongPage();
      await app.click('.tree-actions .new-page');
      await typeKeys(app, [...`Roadmap${attempt}`]);
      const manifest = await waitFor(async () => {
        const current = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
        return current.pages.some((page) => page.title.endsWith(`map${attempt}`)) ? current : false;
      }, { timeout: 30000, what: `the title of try ${attempt + 1} to be saved` });
      assert.ok(manifest.pages.some((page) => page.title === `Roadmap${attempt}`), `try ${attempt + 1}: ${manifest.pages.map((page) => page.title)}`);
    }
  });

  test('four chart cells of ten keys at 40 ms a key keep every key in their own cell', async () => {
    const cells = ['td:nth-child(2)', 'td:nth-child(3)'].flatMap((column) => [1, 2].map((row) => `tbody tr:nth-child(${row}) ${column} input`));
    for (let attempt = 0; attempt < 3; attempt++) {
      await openPage(CHART, 'c-title');
      await (await app.waitForElement('.bn-block[data-id="c-1"] .lv-visual-editbtn')).click();
      const typed = cells.map((_, index) => `${attempt}${index}${'12345678'}`);
      for (let index = 0; index < cells.length; index++) {
        const css = `.bn-block[data-id="c-1"] .lv-chart-table ${cells[index]}`;
        // A click as the user makes it, on the cell as it is on screen at that moment.
        await waitFor(async () => {
          try {
            await (await app.find(css)).click();
          } catch {
            return false;
          }
          return app.execute(`return document.activeElement === document.querySelector(arguments[0])`, [css]);
        }, { what: `cell ${index + 1} to take the focus` });
        await withControl(app, 'a');
        await typeKeys(app, [...typed[index]], 40);
      }
      await app.click('.bn-block[data-id="c-1"] .lv-visual-panel .lv-visual-toolbar:last-child .lv-visual-chip.primary');
      const rows = await waitFor(async () => {
        const block = (await storedPage(CHART)).find((item) => item.id === 'c-1');
        const { data } = JSON.parse(block.props.spec);
        return data.rows[1][2] === typed[3] ? data.rows : false;
      }, { timeout: 20000, what: 'the cells to be saved' });
      assert.deepEqual([rows[0][1], rows[1][1], rows[0][2], rows[1][2]], typed);
    }
  });
});
