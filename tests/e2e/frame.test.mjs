// The frame with a workspace of a few thousand pages, end to end in the real app: the tree draws only
// the rows in view, scrolling and clicking reach any page, a new folder at the end of the tree is brought
// into view for its rename, and a right click while a menu is open follows the menu rule with real
// pointer input.
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome, rightClickAt } from './actions.mjs';
import { ENTER } from './keys.mjs';

const PAGES = 3000;

function idOf(number) {
  return `00000000-0000-4000-8000-${number.toString(16).padStart(12, '0')}`;
}

async function manifestOf(workspace) {
  return JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
}

function textPage(number) {
  return [{ type: 'paragraph', props: {}, content: [{ type: 'text', text: `Text of page ${number}.`, styles: {} }], children: [] }];
}

async function makeWorkspace() {
  const workspace = await mkdtemp(join(tmpdir(), 'quorvel-frame-'));
  await mkdir(join(workspace, 'pages'));
  const pages = Array.from({ length: PAGES }, (_, number) => ({ id: idOf(number), title: `Page ${number}`, kind: 'page', children: [] }));
  await writeFile(join(workspace, 'manifest.json'), JSON.stringify({ version: 1, pages }));
  const last = PAGES - 1;
  const blocks = [{ type: 'paragraph', props: {}, content: [{ type: 'text', text: `The last page, ${last}.`, styles: {} }], children: [] }];
  await writeFile(join(workspace, 'pages', `${idOf(last)}.json`), JSON.stringify(blocks));
  for (const number of [5, 6, 7]) await writeFile(join(workspace, 'pages', `${idOf(number)}.json`), JSON.stringify(textPage(number)));
  return workspace;
}

function drawnRows(app) {
  return app.execute(`return [...document.querySelectorAll('.tree .tree-row')].map((row) => row.dataset.id)`);
}

// Whether the element lies wholly inside the tree's visible box.
function inTreeView(app, css) {
  return app.execute(
    `const element = document.querySelector(arguments[0]);
     if (element === null) return false;
     const box = document.querySelector('.tree').getBoundingClientRect();
     const rect = element.getBoundingClientRect();
     return rect.top >= box.top && rect.bottom <= box.bottom;`,
    [css],
  );
}

// Clicks a page's row and waits until the editor holds the page's text ("" for a page without a file).
async function openPage(app, number, text = `Text of page ${number}.`) {
  await (await app.waitForElement(`.tree-row[data-id="${idOf(number)}"]`)).click();
  await waitFor(() => app.execute(`return document.querySelector('.bn-editor')?.textContent === arguments[0]`, [text]), {
    what: `page ${number} to open`,
  });
}

function menuLabels(app) {
  return app.execute(`return [...document.querySelectorAll('.context-menu [role="menuitem"]')].map((item) => item.textContent)`);
}

describe('a large workspace in the frame', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await makeWorkspace();
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree-row[data-id="${idOf(0)}"]`, { timeout: 30000 });
  });

  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('only the rows in view are in the document, and scrolling brings the others', async () => {
    const first = await drawnRows(app);
    assert.equal(first[0], idOf(0));
    assert.ok(first.length < 100, `${first.length} rows drawn of ${PAGES}`);
    assert.ok(!first.includes(idOf(PAGES - 1)));

    await app.execute(`const tree = document.querySelector('.tree'); tree.scrollTop = tree.scrollHeight;`);
    const lastRow = `.tree-row[data-id="${idOf(PAGES - 1)}"]`;
    await waitFor(() => inTreeView(app, lastRow), { what: 'the last row to be drawn in view' });
    const later = await drawnRows(app);
    assert.ok(later.length < 100, `${later.length} rows drawn after scrolling`);
    assert.ok(!later.includes(idOf(0)));

    await (await app.find(lastRow)).click();
    await waitFor(
      () => app.execute(`return document.querySelector('.bn-editor')?.textContent.includes(arguments[0]) ?? false`, [`The last page, ${PAGES - 1}.`]),
      { what: 'the last page to open' },
    );
    assert.match(await app.execute(`return document.querySelector(arguments[0]).className`, [lastRow]), /\bselected\b/);
  });

  test('a page switch draws the new page in place of the old one and adds or removes no style sheet', async () => {
    await app.execute(`document.querySelector('.tree').scrollTop = 0;`);
    await openPage(app, 5);
    // Counts the moments the column shows the loading text or no editor, and every style element or sheet link
    // added to the document or taken out of it.
    await app.execute(
      `const watch = { gaps: 0, sheets: [] };
       window.__switchWatch = watch;
       const isSheet = (node) => node.nodeName === 'STYLE' || (node.nodeName === 'LINK' && node.rel === 'stylesheet');
       watch.observer = new MutationObserver((records) => {
         if (document.querySelector('.placeholder.loading') !== null || document.querySelector('.bn-editor') === null) watch.gaps++;
         for (const record of records) {
           for (const node of [...record.addedNodes, ...record.removedNodes]) if (isSheet(node)) watch.sheets.push(node.outerHTML.slice(0, 80));
         }
       });
       watch.observer.observe(document, { childList: true, subtree: true });`,
    );
    for (const number of [6, 7, 5]) await openPage(app, number);
    const watch = await app.execute(`window.__switchWatch.observer.disconnect(); return { gaps: window.__switchWatch.gaps, sheets: window.__switchWatch.sheets }`);
    assert.deepEqual(watch, { gaps: 0, sheets: [] });
  });

  test('an empty block shows its hint text, and a block type its own', async () => {
    await openPage(app, 8, '');
    const block = '.bn-editor .bn-block-content';
    await app.waitForElement(block);
    const hint = () => app.execute(`return getComputedStyle(document.querySelector(arguments[0]), '::after').content`, [block]);
    await app.click(`${block} .bn-inline-content`);
    await waitFor(async () => (await hint()) === `"Enter text or type '/' for commands"`, { what: 'the default hint' });
    await app.type('.bn-editor', '# ');
    await waitFor(async () => (await app.execute(`return document.querySelector(arguments[0]).dataset.contentType`, [block])) === 'heading', {
      what: 'the block to become a heading',
    });
    assert.equal(await hint(), '"Heading"');
  });

  test('a new folder at the end of the tree is scrolled into view and renamed in place', async () => {
    await app.execute(`document.querySelector('.tree').scrollTop = 0;`);
    await app.click('.tree-actions .new-folder');
    const input = await app.waitForElement('.tree-row .rename-input', { timeout: 20000 });
    assert.ok(await inTreeView(app, '.tree-row .rename-input'), 'the rename field is in view');
    await input.type('Archive' + ENTER);
    await waitFor(async () => (await manifestOf(workspace)).pages.at(-1)?.title === 'Archive', { what: 'the folder to be named' });
    assert.equal((await manifestOf(workspace)).pages.at(-1).kind, 'folder');
  });

  test('a right click elsewhere while a node menu is open only closes it', async () => {
    await app.execute(`document.querySelector('.tree').scrollTop = 0;`);
    const row = await app.waitForElement(`.tree-row[data-id="${idOf(1)}"]`);
    await rightClickAt(app, row.toJSON(), 0, 0);
    await waitFor(async () => (await menuLabels(app)).includes('Move to Bin'), { what: 'the node menu' });

    // (800, 500) lies in the page column, outside the editor.
    const place = await app.execute(
      `const element = document.elementFromPoint(800, 500);
       return { inMain: element?.closest('.main') !== null, inEditor: element?.closest('.editor-dnd') !== null };`,
    );
    assert.deepEqual(place, { inMain: true, inEditor: false });
    await rightClickAt(app, 'viewport', 800, 500);
    await waitFor(async () => (await menuLabels(app)).length === 0, { what: 'the node menu to close' });
    // Give a wrongly opened frame menu the time to appear.
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual(await menuLabels(app), []);

    // A right click on a row while a menu is open opens the row's menu in its place.
    await rightClickAt(app, row.toJSON(), 0, 0);
    await waitFor(async () => (await menuLabels(app)).includes('Move to Bin'), { what: 'the node menu again' });
    await rightClickAt(app, (await app.find(`.tree-row[data-id="${idOf(2)}"]`)).toJSON(), 0, 0);
    await waitFor(async () => (await app.execute(`return document.querySelectorAll('.context-menu').length`)) === 1, { what: 'one menu' });
    assert.ok((await menuLabels(app)).includes('Move to Bin'));

    // With no menu open, a right click in the page column opens the frame menu.
    await app.execute(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
    await waitFor(async () => (await menuLabels(app)).length === 0, { what: 'the menu to close on Escape' });
    await rightClickAt(app, 'viewport', 800, 500);
    await waitFor(async () => (await menuLabels(app)).includes('Collapse sidebar'), { what: 'the frame menu' });
  });
});
