// A workspace the user may only read, in the real window: its pages open to be read. Keys typed into a page,
// a paste and a drop change nothing on screen or on disk, and no save fails; the blocks' own controls, the
// page's icon, cover and tags, the tree's rows and the bin offer no changes, and what would write the
// workspace is disabled, while the sidebar says once why, and the page column says it while the sidebar is
// collapsed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { copyToClipboard, pressKeys, rightClick, textsOf } from './actions.mjs';
import { sleep, startApp, waitFor } from './harness.mjs';
import { BACKSPACE, ENTER, ESCAPE, withControl } from './keys.mjs';

const text = (value) => [{ type: 'text', text: value, styles: {} }];
const paragraph = (id, value) => ({ id, type: 'paragraph', props: {}, content: text(value), children: [] });

function idOf(number) {
  return `0f0f0f0f-0000-4000-8000-${number.toString(16).padStart(12, '0')}`;
}

const PAGE = { id: idOf(1), title: 'Minutes', icon: '📘', tags: ['board'], kind: 'page', children: [] };
const OTHER = { id: idOf(2), title: 'Agenda', kind: 'page', children: [] };
const BINNED = { id: idOf(3), title: 'Old notes', kind: 'page', children: [] };
const BLOCKS = [
  paragraph('b1', 'The board met on Monday.'),
  paragraph('b2', 'Nothing was decided.'),
  { id: 'b3', type: 'hint', props: { style: 'note' }, content: text('Ask again in May.'), children: [] },
  { id: 'b4', type: 'codeBlock', props: { language: 'python' }, content: text('print("minutes")'), children: [] },
  { id: 'b5', type: 'diagram', props: { source: 'flowchart TD\n  A[Agenda] --> B[Vote]' }, children: [] },
];

// Every file below the folder with its bytes and modification time.
async function snapshot(folder) {
  const files = {};
  for (const name of await readdir(folder, { recursive: true })) {
    const path = join(folder, name);
    const status = await stat(path);
    if (status.isFile()) files[name] = { bytes: (await readFile(path)).toString('base64'), mtime: status.mtimeMs };
  }
  return files;
}

describe('a workspace that can only be read', () => {
  let app;
  let root;
  let folder;
  // The superuser writes through permissions: the folder is mounted read-only instead.
  const superuser = process.getuid() === 0;
  const reason = superuser ? 'Read-only file system' : 'Permission denied';
  const notice = `This workspace can only be read (${reason}), so search is off.`;

  // The texts of the page's blocks, as the editor shows them.
  const editorText = () =>
    app.execute(`return [...document.querySelectorAll('.bn-editor .bn-inline-content')].map((content) => content.textContent)`);

  // The open context menu's entries as [label, disabled].
  const menuEntries = () =>
    app.execute(`return [...document.querySelectorAll('[role="menuitem"]')].map((item) => [item.textContent, item.disabled])`);

  // Every element whose own text says why: its text, the part of the window it stands in, and whether it
  // shows whole in the window, uncovered.
  const noticesSaid = () =>
    app.execute(`
      return [...document.querySelectorAll('body *')]
        .filter((el) => el.childElementCount === 0 && el.textContent.includes('can only be read'))
        .map((el) => {
          const box = el.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          const inWindow = box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
          return {
            text: el.textContent,
            part: el.closest('.sidebar') ? 'sidebar' : el.closest('.page-column') ? 'page column' : 'elsewhere',
            shown: inWindow && el.contains(hit),
          };
        });`);

  // A screenshot once the window has drawn what changed last.
  const keepPainted = async (name) => {
    await app.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
    await app.keepScreenshot(name);
  };

  before(async () => {
    root = await mkdtemp(join(tmpdir(), 'quorvel-read-only-'));
    folder = join(root, 'Board');
    await mkdir(join(folder, 'pages'), { recursive: true });
    const manifest = { version: 1, pages: [PAGE, OTHER], trash: [{ node: BINNED, parentId: null, index: 2, deletedAt: 1765000000000 }] };
    await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
    await writeFile(join(folder, 'pages', `${PAGE.id}.json`), JSON.stringify(BLOCKS));
    if (superuser) {
      execFileSync('mount', ['--bind', folder, folder]);
      execFileSync('mount', ['-o', 'remount,bind,ro', folder]);
    } else {
      execFileSync('chmod', ['-R', 'a-w', folder]);
    }
    app = await startApp();
    await app.waitForElement('.welcome');
    await app.answerDialogs(folder);
    await app.click('.welcome .open-workspace');
    await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === 'Board', { what: 'the workspace' });
  });
  after(async () => {
    await app?.quit();
    if (folder) {
      if (superuser) execFileSync('umount', [folder]);
      else execFileSync('chmod', ['-R', 'u+w', folder]);
    }
    if (root) await rm(root, { recursive: true, force: true });
  });

  test('the page takes no typing, paste or drop, and nothing is saved', async () => {
    const before = await snapshot(folder);
    await (await app.waitForElement(`.tree-row[data-id="${PAGE.id}"]`)).click();
    const shown = ['The board met on Monday.', 'Nothing was decided.', 'Ask again in May.', 'print("minutes")'];
    // The blocks drawn by views of their own (the hint's) come in a moment after the others.
    await waitFor(async () => JSON.stringify(await editorText()) === JSON.stringify(shown), { what: 'the page to show' });
    assert.equal(await app.execute(`return document.querySelector('.bn-editor').getAttribute('contenteditable')`), 'false');

    // Keys as a user types them, into the second paragraph's text.
    const second = await app.waitForElement('.bn-block[data-id="b2"] .bn-inline-content');
    await second.click();
    await pressKeys(app, 'x', 'y', 'z', ENTER, BACKSPACE, BACKSPACE);
    await copyToClipboard(app, 'Pasted words');
    await second.click();
    await withControl(app, 'v');
    // A drop of text onto the page as the web view hands it over.
    await app.execute(`
      const target = document.querySelector('.bn-block[data-id="b1"] .bn-inline-content');
      const data = new DataTransfer();
      data.setData('text/plain', 'Dropped words');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      }`);
    // Long enough for a change to have been saved (saves follow a change within a second).
    await sleep(2500);
    assert.deepEqual(await editorText(), shown);
    assert.equal((await app.findAll('.error-bar')).length, 0, 'no save failed');
    assert.deepEqual(await snapshot(folder), before);
    await app.keepScreenshot('read-only-page');

    // A diagram, a hint and a code block offer no edit, style or language to pick.
    await waitFor(
      () => app.execute(`return ['.bn-block[data-id="b5"] .lv-visual-stage', '.lv-hint-iconbtn', '.code-lang-trigger'].every((css) => document.querySelector(css))`),
      { what: "the blocks' controls" },
    );
    const controls = await app.execute(`
      return {
        edit: document.querySelectorAll('.lv-visual-editbtn').length,
        hintStyle: document.querySelector('.lv-hint-iconbtn').disabled,
        language: [...document.querySelectorAll('.code-lang-trigger')].map((button) => button.disabled),
      };`);
    assert.deepEqual(controls, { edit: 0, hintStyle: true, language: [true] });

    // The block menu offers what reads the page, not what would change it.
    await rightClick(app, second);
    await app.waitForElement('[role="menuitem"]');
    const entries = Object.fromEntries(await menuEntries());
    assert.equal(entries['Insert block'], true);
    assert.equal(entries['Delete block'], true);
    assert.equal(entries['Import file here (.md, .docx, .pdf)…'], true);
    assert.equal(entries['Select all'], false);
    assert.equal(entries['Copy page as Markdown'], false);
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('[role="menuitem"]')).length === 0, { what: 'the block menu to close' });
  });

  test('the page header shows the icon and tags without their controls', async () => {
    assert.deepEqual(await textsOf(app, '.page-header .tag-chip'), ['#board']);
    const header = await app.execute(`
      const header = document.querySelector('.page-header');
      return {
        icon: header.querySelector('.page-icon')?.tagName,
        controls: [...header.querySelectorAll('button')].map((button) => button.className),
      };`);
    assert.deepEqual(header, { icon: 'SPAN', controls: [] });
  });

  test('what would write the workspace is disabled or not offered; the sidebar says once why', async () => {
    assert.equal(await waitFor(() => app.execute(`return document.querySelector('.search-index-note')?.textContent ?? null`), { what: 'the notice' }), notice);
    assert.equal(await app.execute(`return [...document.querySelectorAll('body *')].filter((el) => el.childElementCount === 0 && el.textContent.includes('can only be read')).length`), 1);

    const disabled = await app.execute(`return Object.fromEntries(['.new-page', '.new-folder', '.import-button'].map((css) => [css, document.querySelector('.tree-actions ' + css).disabled]))`);
    assert.deepEqual(disabled, { '.new-page': true, '.new-folder': true, '.import-button': true });
    const rows = await app.execute(`return [...document.querySelectorAll('.tree-row')].map((row) => [row.draggable, row.querySelectorAll('.row-actions').length])`);
    assert.deepEqual(rows, [[false, 0], [false, 0]]);

    const row = await app.waitForElement(`.tree-row[data-id="${OTHER.id}"]`);
    await rightClick(app, row);
    await app.waitForElement('[role="menuitem"]');
    assert.deepEqual(await menuEntries(), [
      ['New subpage', true],
      ['New folder inside', true],
      ['Export to Markdown…', false],
      ['Rename', true],
      ['Move to Bin', true],
    ]);
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('[role="menuitem"]')).length === 0, { what: 'the node menu to close' });

    await app.click('.bin-head');
    await app.waitForElement(`.bin-row[data-id="${BINNED.id}"]`);
    assert.equal(await app.execute(`return document.querySelectorAll('.bin-section button').length`), 1, 'the bin only opens and closes');

    await app.click('.tb-ctl[data-menu="file"]');
    const importFile = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.tb-menu-item')].find((el) => el.textContent.startsWith('Import file')) ?? null`),
      { what: 'the File menu' },
    );
    assert.equal(await app.execute('return arguments[0].disabled', [importFile]), true);
    await app.keepScreenshot('read-only-sidebar');
    // The top bar's menus close on a press outside them.
    await app.click('.menu-layer');
    await waitFor(async () => (await app.findAll('.tb-menu')).length === 0, { what: 'the File menu to close' });
  });

  test('with the sidebar collapsed the page column says why, in view however far the page is scrolled', async () => {
    await (await app.waitForElement(`.tree-row[data-id="${PAGE.id}"]`)).click();
    await waitFor(async () => (await editorText()).includes('Nothing was decided.'), { what: 'the page to show' });
    await app.click('[aria-label="Collapse sidebar"]');
    await app.waitForElement('.sidebar-rail');
    assert.deepEqual(await noticesSaid(), [{ text: notice, part: 'page column', shown: true }]);
    await keepPainted('read-only-collapsed');

    // A window too short for the page (its diagram drawn): the wheel scrolls the page under the notice.
    const tall = await app.session.windowRect();
    const tallHeight = await app.execute('return innerHeight');
    await app.session.setWindowRect({ width: tall.width, height: 480 });
    await waitFor(
      () => app.execute(`const main = document.querySelector('.main'); return main.scrollHeight > main.clientHeight + 50`),
      { what: 'the page to outgrow the short window' },
    );
    const column = await app.find('.main');
    await app.session.performActions([
      { type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', origin: column.toJSON(), x: 0, y: 0, deltaX: 0, deltaY: 1200 }] },
    ]);
    await app.session.releaseActions();
    const scrollTop = () => app.execute(`return document.querySelector('.main').scrollTop`);
    await waitFor(async () => {
      const first = await scrollTop();
      await sleep(300);
      return first > 0 && first === (await scrollTop());
    }, { what: 'the scroll to rest' });
    assert.deepEqual(await noticesSaid(), [{ text: notice, part: 'page column', shown: true }]);
    await keepPainted('read-only-collapsed-scrolled');
    await app.session.setWindowRect({ width: tall.width, height: tall.height });
    await waitFor(async () => (await app.execute('return innerHeight')) === tallHeight, { what: 'the window as it was' });

    await app.click('[aria-label="Expand sidebar"]');
    await app.waitForElement('.sidebar .tree');
    assert.deepEqual(await noticesSaid(), [{ text: notice, part: 'sidebar', shown: true }]);
  });
});
