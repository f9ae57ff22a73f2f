// The editor's ways of bringing content in, in the real app: the slash menu with the app's own blocks, the
// "@" page mentions, the block menu (with real pointer input, and the frame's rule for a right click while a
// menu is open), "Import file here" through a scripted dialog answer, pastes through the web view's own
// clipboard in each paste setting, and drops of documents at the end of the page.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { clickTopBarEntry, copyToClipboard, openWorkspaceFromWelcome, pressKeys, rightClick, textsOf } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { ARROW_UP, BACKSPACE, END, ENTER, ESCAPE, SHIFT, withControl } from './keys.mjs';

const run = promisify(execFile);

const id = (n) => `3c9e7a10-0000-4000-8000-${String(n).padStart(12, '0')}`;
const PAGE = { slash: id(1), mention: id(2), menu: id(3), paste: id(4), drop: id(5), alpha: id(6), untitled: id(7), folder: id(8), child: id(9), untitled2: id(10), twin: id(11), twin2: id(12), dropMixed: id(13) };

const text = (value) => [{ type: 'text', text: value, styles: {} }];
const block = (blockId, type, value, props = {}) => ({ id: blockId, type, props, content: value === null ? [] : text(value), children: [] });
const heading = (blockId, value) => block(blockId, 'heading', value, { level: 1 });

const CONTENT = {
  [PAGE.slash]: [heading('s-title', 'Slash'), block('s-text', 'paragraph', 'Text here'), block('s-empty', 'paragraph', null)],
  [PAGE.mention]: [heading('m-title', 'Mention'), block('m-line', 'paragraph', 'See')],
  [PAGE.twin]: [heading('t-title', 'Twin'), block('t-line', 'paragraph', 'Pick')],
  [PAGE.menu]: [heading('c-title', 'Menu'), block('c-one', 'paragraph', 'One'), block('c-two', 'paragraph', 'Two'), block('c-three', 'paragraph', 'Three')],
  [PAGE.paste]: [
    heading('p-title', 'Paste'),
    block('p-copy', 'heading', 'Copied heading', { level: 2 }),
    block('p-empty', 'paragraph', null),
    block('p-code', 'codeBlock', null, { language: 'text' }),
    block('p-end', 'paragraph', null),
  ],
  [PAGE.drop]: [heading('d-title', 'Drop'), block('d-text', 'paragraph', 'Existing')],
  [PAGE.dropMixed]: [heading('x-title', 'Mixed'), block('x-text', 'paragraph', 'Below the picture')],
};

// A one-pixel PNG.
const DOT_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

const MARKDOWN = '# Pasted title\n\n- first\n- second';
const IMPORTED = '## Imported heading\n\nImported body';

async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'));
  const page = (pageId, title, extra = {}) => ({ id: pageId, title, kind: 'page', children: [], ...extra });
  const manifest = {
    version: 1,
    pages: [
      page(PAGE.slash, 'Slash'),
      page(PAGE.mention, 'Mention'),
      page(PAGE.menu, 'Menu'),
      page(PAGE.paste, 'Paste'),
      page(PAGE.drop, 'Drop'),
      page(PAGE.dropMixed, 'Mixed'),
      page(PAGE.alpha, 'Alpha notes', { icon: '🚀' }),
      page(PAGE.untitled, ''),
      page(PAGE.untitled2, ''),
      page(PAGE.twin, 'Twin'),
      page(PAGE.twin2, 'Twin', { icon: '🪞' }),
      { id: PAGE.folder, title: 'Alpha folder', kind: 'folder', children: [page(PAGE.child, 'Alpha child')] },
    ],
  };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
  for (const [pageId, blocks] of Object.entries(CONTENT)) await writeFile(join(folder, 'pages', `${pageId}.json`), JSON.stringify(blocks));
}

// A one-line PDF written by cairo, as a typesetter would.
async function writePdf(path, line) {
  const script = `import cairo, sys
surface = cairo.PDFSurface(sys.argv[1], 595, 842)
ctx = cairo.Context(surface)
ctx.select_font_face("DejaVu Sans")
ctx.set_font_size(11)
ctx.move_to(72, 80)
ctx.show_text(sys.argv[2])
surface.finish()`;
  // Debian's interpreter, which has the cairo bindings.
  await run('/usr/bin/python3', ['-c', script, path, line]);
}

/** The inline text of each top-level block in the editor, as "type:text". */
function drawnBlocks(app) {
  return app.execute(
    `return [...document.querySelectorAll('.bn-editor > .bn-block-group > .bn-block-outer > .bn-block > .bn-block-content')]
       .map((content) => content.dataset.contentType + ':' + (content.querySelector('.bn-inline-content')?.textContent ?? ''))`,
  );
}

function suggestionEntries(app) {
  return app.execute(
    `const menu = document.querySelector('.bn-suggestion-menu');
     if (menu === null) return null;
     return [...menu.querySelectorAll('.bn-suggestion-menu-label, .bn-suggestion-menu-item')].map((entry) =>
       entry.classList.contains('bn-suggestion-menu-label')
         ? '# ' + entry.textContent
         : entry.querySelector('.bn-mt-suggestion-menu-item-title').textContent);`,
  );
}

const itemsOf = (entries) => entries.filter((entry) => !entry.startsWith('# '));

/** Waits for the slash or mention menu to list exactly these items. */
async function menuShows(app, expected, what) {
  let shown = null;
  try {
    return await waitFor(async () => {
      shown = await suggestionEntries(app);
      return shown !== null && JSON.stringify(itemsOf(shown)) === JSON.stringify(expected) ? shown : false;
    }, { what });
  } catch (error) {
    throw new Error(`${error.message}; the menu showed ${JSON.stringify(shown)}`);
  }
}

function contextMenuLabels(app) {
  return textsOf(app, '.context-menu [role="menuitem"]');
}

async function rightClickAt(app, x, y) {
  await app.session.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: 'viewport', x, y }, { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }],
    },
  ]);
  await app.session.releaseActions();
}

async function hover(app, element) {
  await app.session.performActions([
    { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: element.toJSON(), x: 0, y: 0 }] },
  ]);
  await app.session.releaseActions();
}

function menuEntry(app, label) {
  return waitFor(
    () => app.execute(`return [...document.querySelectorAll('.context-menu [role="menuitem"]')].find((item) => item.textContent === arguments[0]) ?? null`, [label]),
    { what: `the menu entry ${label}` },
  );
}

const inlineOf = (blockId) => `.bn-editor [data-id="${blockId}"] .bn-inline-content`;

describe('the editor menus, paste and drop', () => {
  let app;
  let workspace;
  let files;
  const stored = async (pageId) => JSON.parse(await readFile(join(workspace, 'pages', `${pageId}.json`), 'utf8'));
  const storedWhere = (pageId, check, what) =>
    waitFor(async () => {
      const blocks = await stored(pageId);
      return check(blocks) ? blocks : false;
    }, { what, timeout: 15000 });

  async function openPage(pageId) {
    await app.click(`.tree .tree-row[data-id="${pageId}"]`);
    await app.waitForElement(inlineOf(CONTENT[pageId].at(-1).id), { timeout: 20000 });
  }

  // Clicking into a block puts the text cursor there, as a user's click does.
  async function clickInto(blockId) {
    await app.click(inlineOf(blockId));
  }

  // Types at the text cursor of the focused editor, key by key (the driver's key actions give small letters).
  async function typeInEditor(value) {
    await pressKeys(app, ...value);
  }

  // Waits until the text cursor stands in a block of this content type, as a menu action leaves it.
  function cursorIn(type) {
    return waitFor(
      () => app.execute(`return getSelection().anchorNode?.parentElement?.closest('[data-content-type]')?.dataset.contentType === arguments[0]`, [type]),
      { what: `the cursor in a ${type}` },
    );
  }

  // Puts the text cursor into a block through the page's selection, for blocks drawn under an overlay.
  async function caretInto(blockId) {
    await app.execute(
      `const element = document.querySelector(arguments[0]);
       const range = document.createRange();
       range.selectNodeContents(element);
       range.collapse(false);
       element.closest('.bn-editor').focus();
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       document.dispatchEvent(new Event('selectionchange'));`,
      [inlineOf(blockId)],
    );
  }

  // The id of the page's last top-level block, the empty paragraph the editor keeps at the end.
  function lastBlockId() {
    return app.execute(`return [...document.querySelectorAll('.bn-editor > .bn-block-group > .bn-block-outer')].at(-1).dataset.id`);
  }

  async function pasteInto(blockId, { viaSelection = false } = {}) {
    if (viaSelection) await caretInto(blockId);
    else await clickInto(blockId);
    await withControl(app, 'v');
  }

  async function setPasteBehavior(value) {
    await clickTopBarEntry(app, 'file', 'Settings…');
    const tab = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('[data-slot="tabs-trigger"]')].find((el) => el.textContent === 'Markdown') ?? null`),
      { what: 'the Markdown tab' },
    );
    await tab.click();
    const button = await waitFor(
      () =>
        app.execute(
          `const sections = document.querySelectorAll('.settings-tab .setting-section');
           return sections[2]?.querySelector('.option-buttons button[data-value="' + arguments[0] + '"]') ?? null`,
          [value],
        ),
      { what: `the paste option ${value}` },
    );
    await app.execute('arguments[0].scrollIntoView({ block: "center" })', [button]);
    await button.click();
    await waitFor(async () => (await app.execute('return JSON.parse(localStorage.getItem("lv2:settings")).mdPasteBehavior')) === value, {
      what: `the paste setting ${value}`,
    });
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'the settings to close' });
  }

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-menus-'));
    files = await mkdtemp(join(tmpdir(), 'quorvel-menus-files-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${PAGE.slash}"]`);
  });
  after(async () => {
    await app?.quit();
    for (const folder of [workspace, files]) if (folder) await rm(folder, { recursive: true, force: true });
  });

  test('the slash menu places the app blocks by group, filters by alias, and inserts them', async () => {
    await openPage(PAGE.slash);
    await clickInto('s-empty');
    await typeInEditor('/');
    const entries = await waitFor(() => suggestionEntries(app), { what: 'the slash menu' });
    const basic = entries.slice(entries.indexOf('# Basic blocks') + 1);
    assert.deepEqual(basic.slice(0, basic.findIndex((entry) => entry.startsWith('# '))).slice(-2), ['Divider', 'Hint']);
    assert.deepEqual(entries.slice(-3), ['# Visuals', 'Chart', 'Diagram']);

    await typeInEditor('karte');
    await menuShows(app, ['Hint'], 'only Hint for "karte"');
    await typeInEditor(BACKSPACE.repeat(5) + 'grafik');
    await menuShows(app, ['Chart'], 'only Chart for "grafik"');
    await typeInEditor(BACKSPACE.repeat(6) + 'line');
    const line = itemsOf(await waitFor(async () => {
      const shown = await suggestionEntries(app);
      return shown !== null && !itemsOf(shown).includes('Hint') && shown;
    }, { what: 'the items for "line"' }));
    assert.ok(line.includes('Chart') && line.length > 1, `items for "line": ${line}`);

    // Chosen on the empty paragraph, the hint takes its place and the cursor goes into it.
    await typeInEditor(BACKSPACE.repeat(4) + 'karte');
    await menuShows(app, ['Hint'], 'Hint again');
    await typeInEditor(ENTER);
    await app.waitForElement('.bn-editor [data-id="s-empty"] .lv-hint');
    await cursorIn('hint');
    await typeInEditor('inside');
    // Chosen after text, the hint follows the paragraph.
    await clickInto('s-text');
    await pressKeys(app, END);
    await typeInEditor(' /karte');
    await menuShows(app, ['Hint'], 'Hint after text');
    await typeInEditor(ENTER);
    const blocks = await storedWhere(PAGE.slash, (list) => list.filter((entry) => entry.type === 'hint').length === 2, 'two hints saved');
    assert.deepEqual(
      blocks.slice(0, 4).map((entry) => [entry.type, entry.id === 's-empty' || entry.id === 's-text' ? entry.id : '', entry.content.map((item) => item.text).join('')]),
      [
        ['heading', '', 'Slash'],
        ['paragraph', 's-text', 'Text here '],
        ['hint', '', ''],
        ['hint', 's-empty', 'inside'],
      ],
    );
  });

  test('"@" lists the pages in tree order and inserts a link labelled as shown', async () => {
    await openPage(PAGE.mention);
    await clickInto('m-line');
    await pressKeys(app, END);
    await typeInEditor(' @alpha');
    await menuShows(app, ['Alpha notes', 'Alpha child'], 'the pages matching "alpha", folder left out');
    const icons = await textsOf(app, '.bn-suggestion-menu .mention-icon');
    assert.deepEqual(icons, ['🚀', '📄']);
    await typeInEditor(BACKSPACE.repeat(5) + 'untit');
    await menuShows(app, ['Untitled', 'Untitled'], 'the untitled pages');
    await typeInEditor(ENTER + 'after');
    // The autosave may land between two keys: the wait is for the save that holds the last one.
    const blocks = await storedWhere(
      PAGE.mention,
      (list) => list[1].content.some((item) => item.type === 'pageLink') && list[1].content.at(-1)?.text?.endsWith('after'),
      'the link and the text after it saved',
    );
    assert.deepEqual(blocks[1].content, [
      { type: 'text', text: 'See ', styles: {} },
      { type: 'pageLink', props: { pageId: PAGE.untitled, label: 'Untitled' } },
      { type: 'text', text: ' after', styles: {} },
    ]);
  });

  test('"@" tells pages of the same title apart by page: as the query narrows, when highlighted and when clicked', async () => {
    await openPage(PAGE.twin);
    await clickInto('t-line');
    await pressKeys(app, END);
    await typeInEditor(' @');
    await menuShows(app, ['Slash', 'Mention', 'Menu', 'Paste', 'Drop', 'Mixed', 'Alpha notes', 'Untitled', 'Untitled', 'Twin', 'Twin', 'Alpha child'], 'every page');
    for (const letter of 'twi') await typeInEditor(letter);
    await menuShows(app, ['Twin', 'Twin'], 'the two twins');
    assert.deepEqual(await textsOf(app, '.bn-suggestion-menu .mention-icon'), ['📄', '🪞']);
    const highlighted = () =>
      app.execute(`return [...document.querySelectorAll('.bn-suggestion-menu-item')].map((item) => item.getAttribute('aria-selected') === 'true')`);
    assert.deepEqual(await highlighted(), [true, false]);
    await typeInEditor(BACKSPACE.repeat(3) + 'lon');
    await menuShows(app, ['No items found'], 'no page matching "lon"');
    await typeInEditor(BACKSPACE.repeat(3) + 'twin');
    await menuShows(app, ['Twin', 'Twin'], 'the two twins again');
    assert.deepEqual(await highlighted(), [true, false]);
    const second = await app.execute(`return document.querySelectorAll('.bn-suggestion-menu-item')[1]`);
    await second.click();
    const blocks = await storedWhere(PAGE.twin, (list) => list[1].content.some((item) => item.props?.pageId === PAGE.twin2), 'the link to the second twin');
    assert.deepEqual(blocks[1].content.filter((item) => item.type === 'pageLink').at(-1), { type: 'pageLink', props: { pageId: PAGE.twin2, label: 'Twin' } });
  });

  test('the block menu inserts after the clicked block, deletes it, and imports a file', async () => {
    await openPage(PAGE.menu);
    await rightClick(app, await app.find(inlineOf('c-one')));
    await waitFor(async () => (await contextMenuLabels(app)).includes('Delete block'), { what: 'the block menu' });
    const labels = await contextMenuLabels(app);
    assert.deepEqual(labels.slice(0, 5), ['Select all', 'Insert block', 'Delete block', 'Import file here (.md, .docx, .pdf)…', 'Copy page as Markdown']);

    await hover(app, await menuEntry(app, 'Insert block'));
    const sub = await waitFor(async () => {
      const all = await contextMenuLabels(app);
      return all.length > labels.length && all;
    }, { what: 'the sub-menu' });
    assert.deepEqual(sub.slice(2, 13), ['Heading 1', 'Heading 2', 'Heading 3', 'Paragraph', 'Bullet list', 'Numbered list', 'Quote', 'Code block', 'Hint', 'Diagram', 'Chart']);
    await (await menuEntry(app, 'Quote')).click();
    await cursorIn('quote');
    await typeInEditor('quoted');
    await storedWhere(PAGE.menu, (list) => list[2]?.type === 'quote' && list[2].content[0]?.text === 'quoted', 'the quote after "One"');

    await rightClick(app, await app.find(inlineOf('c-two')));
    await (await menuEntry(app, 'Delete block')).click();
    await storedWhere(PAGE.menu, (list) => !list.some((entry) => entry.id === 'c-two'), 'the block "Two" deleted');

    // The file goes in at the cursor's block, which the web view's right press moves to the clicked text.
    const path = join(files, 'Import me.md');
    await writeFile(path, IMPORTED);
    await clickInto('c-three');
    await app.answerDialogs(path);
    await rightClick(app, await app.find(inlineOf('c-three')));
    await (await menuEntry(app, 'Import file here (.md, .docx, .pdf)…')).click();
    const blocks = await storedWhere(PAGE.menu, (list) => list.some((entry) => entry.type === 'heading' && entry.props.level === 2), 'the imported blocks');
    const three = blocks.findIndex((entry) => entry.id === 'c-three');
    assert.deepEqual(blocks.slice(three, three + 3).map((entry) => [entry.type, entry.content[0]?.text]), [
      ['paragraph', 'Three'],
      ['heading', 'Imported heading'],
      ['paragraph', 'Imported body'],
    ]);
    const request = (await app.dialogRequests()).at(-1);
    assert.equal(request.title, 'Import a file into this page');
    assert.equal(request.multiple, false);
    assert.deepEqual(request.filters, [
      { name: 'Documents', extensions: ['md', 'markdown', 'docx', 'pdf'] },
      { name: 'Markdown', extensions: ['md', 'markdown'] },
      { name: 'Word', extensions: ['docx'] },
      { name: 'PDF (text only)', extensions: ['pdf'] },
    ]);

    // A cancelled dialog adds nothing.
    const before = (await stored(PAGE.menu)).length;
    await app.answerDialogs(null);
    await rightClick(app, await app.find(inlineOf('c-one')));
    await (await menuEntry(app, 'Import file here (.md, .docx, .pdf)…')).click();
    await waitFor(async () => (await app.dialogRequests()).length === 3, { what: 'the second dialog' });
    await new Promise((done) => setTimeout(done, 800));
    assert.equal((await stored(PAGE.menu)).length, before);
  });

  test('a right click elsewhere while the block menu is open only closes it; on a row or in the editor it replaces it', async () => {
    await openPage(PAGE.menu);
    const place = await app.execute(
      `const main = document.querySelector('.main').getBoundingClientRect();
       const editor = document.querySelector('.editor-dnd').getBoundingClientRect();
       return { x: Math.round(editor.left + editor.width / 2), y: Math.round(Math.min(main.bottom - 10, editor.bottom + 60)) };`,
    );
    const outside = await app.execute(
      `const element = document.elementFromPoint(arguments[0], arguments[1]);
       return element?.closest('.main') !== null && element?.closest('.editor-dnd') === null;`,
      [place.x, place.y],
    );
    assert.ok(outside, `(${place.x}, ${place.y}) lies in the page column outside the editor`);

    await rightClick(app, await app.find(inlineOf('c-one')));
    await waitFor(async () => (await contextMenuLabels(app)).includes('Delete block'), { what: 'the block menu' });
    await rightClickAt(app, place.x, place.y);
    await waitFor(async () => (await contextMenuLabels(app)).length === 0, { what: 'the block menu to close' });
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual(await contextMenuLabels(app), []);

    // On a tree row, the row's menu opens in its place (the open page's row, which a click would only select again).
    await rightClick(app, await app.find(inlineOf('c-one')));
    await waitFor(async () => (await contextMenuLabels(app)).includes('Delete block'), { what: 'the block menu again' });
    await rightClick(app, await app.find(`.tree .tree-row[data-id="${PAGE.menu}"]`));
    await waitFor(async () => (await contextMenuLabels(app)).includes('Move to Bin'), { what: 'the node menu' });
    assert.equal(await app.execute(`return document.querySelectorAll('.context-menu').length`), 1);

    // In the editor, the block menu opens in place of the node menu, at the pointer. (The web view also sends
    // the row a click for the right press, which opens its page afresh; the test waits for the editor again.)
    const one = await app.waitForElement(inlineOf('c-one'), { timeout: 20000 });
    await rightClick(app, one);
    await waitFor(async () => (await contextMenuLabels(app)).includes('Delete block'), { what: 'the block menu in place of the node menu' });
    assert.equal(await app.execute(`return document.querySelectorAll('.context-menu').length`), 1);
    const at = await app.execute(
      `const box = document.querySelector(arguments[0]).getBoundingClientRect();
       const menu = document.querySelector('.context-menu').getBoundingClientRect();
       return { dx: Math.abs(menu.left - (box.left + box.width / 2)), dy: Math.abs(menu.top - (box.top + box.height / 2)) };`,
      [inlineOf('c-one')],
    );
    assert.ok(at.dx <= 1 && at.dy <= 1, `the menu opens at the pointer: ${JSON.stringify(at)}`);
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await contextMenuLabels(app)).length === 0, { what: 'the menu to close on Escape' });
  });

  test('pasted Markdown follows the paste setting, stays text in code, and copies inside the editor keep their form', async () => {
    await openPage(PAGE.paste);

    // Ask: the prompt opens; Escape closes it and nothing is inserted.
    await copyToClipboard(app, MARKDOWN);
    await pasteInto('p-empty');
    await app.waitForElement('.paste-prompt');
    assert.deepEqual(await textsOf(app, '.paste-prompt-panel h2, .paste-prompt-panel p'), [
      'Paste',
      'The pasted text looks like Markdown. Interpret the formatting, or paste it as plain text?',
      'Set a default under Settings ▸ Markdown ▸ Paste.',
    ]);
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.paste-prompt')).length === 0, { what: 'the prompt to close on Escape' });
    await new Promise((done) => setTimeout(done, 800));
    assert.deepEqual((await drawnBlocks(app)).slice(2, 3), ['paragraph:']);

    // Choosing Markdown replaces the empty paragraph by the converted blocks.
    await pasteInto('p-empty');
    await (await app.waitForElement('.paste-prompt .paste-markdown')).click();
    let blocks = await storedWhere(PAGE.paste, (list) => list.some((entry) => entry.type === 'bulletListItem'), 'the Markdown blocks');
    assert.deepEqual(blocks.slice(2, 5).map((entry) => [entry.type, entry.content.map((item) => item.text).join('')]), [
      ['heading', 'Pasted title'],
      ['bulletListItem', 'first'],
      ['bulletListItem', 'second'],
    ]);
    assert.ok(!blocks.some((entry) => entry.id === 'p-empty'));

    // In a code block the text stays as it is, and no prompt opens.
    // The code block's text lies under its highlighting overlay.
    await pasteInto('p-code', { viaSelection: true });
    blocks = await storedWhere(PAGE.paste, (list) => list.find((entry) => entry.id === 'p-code')?.content.length > 0, 'the code block text');
    assert.equal(blocks.find((entry) => entry.id === 'p-code').content.map((item) => item.text).join(''), MARKDOWN);
    assert.equal((await app.findAll('.paste-prompt')).length, 0);

    // The whole page copied inside the editor holds a code block, so its text has a fence: the prompt asks.
    await clickInto('p-copy');
    await withControl(app, 'a');
    await withControl(app, 'c');
    await pasteInto('p-end');
    await app.waitForElement('.paste-prompt');
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.paste-prompt')).length === 0, { what: 'the prompt to close' });

    // Two headings copied inside the editor are pasted as they were, without a prompt, though their text reads as Markdown.
    await clickInto('p-copy');
    await pressKeys(app, END);
    await app.session.performActions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [{ type: 'keyDown', value: SHIFT }, ...[ARROW_UP, ARROW_UP].flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]), { type: 'keyUp', value: SHIFT }],
      },
    ]);
    await app.session.releaseActions();
    await withControl(app, 'c');
    await pasteInto('p-end');
    blocks = await storedWhere(
      PAGE.paste,
      (list) => list.filter((entry) => entry.type === 'heading' && entry.content?.[0]?.text === 'Copied heading').length === 2,
      'the copy pasted with its headings',
    );
    assert.equal((await app.findAll('.paste-prompt')).length, 0);

    // Markdown: converted at once.
    await setPasteBehavior('markdown');
    await copyToClipboard(app, '> Quoted **line**');
    await pasteInto(await lastBlockId());
    blocks = await storedWhere(PAGE.paste, (list) => list.some((entry) => entry.type === 'quote'), 'the quote');
    assert.equal((await app.findAll('.paste-prompt')).length, 0);

    // Plain, with HTML beside the text: one paragraph per line, empty lines included.
    await setPasteBehavior('plain');
    await copyToClipboard(app, '# Plain title\n\n- plain item', { html: true });
    await pasteInto(await lastBlockId());
    blocks = await storedWhere(PAGE.paste, (list) => list.some((entry) => entry.content?.[0]?.text === '- plain item'), 'the plain paragraphs');
    const first = blocks.findIndex((entry) => entry.content?.[0]?.text === '# Plain title');
    assert.deepEqual(blocks.slice(first, first + 3).map((entry) => [entry.type, entry.content.map((item) => item.text).join('')]), [
      ['paragraph', '# Plain title'],
      ['paragraph', ''],
      ['paragraph', '- plain item'],
    ]);
    await setPasteBehavior('ask');
  });

  // Drops files on a block's text, as the web view delivers a drop from the file manager.
  function dropFiles(dropped, blockId) {
    return app.execute(
      `const [dropped, target] = arguments;
       const transfer = new DataTransfer();
       for (const file of dropped) {
         const bytes = Uint8Array.from(atob(file.base64), (c) => c.charCodeAt(0));
         transfer.items.add(new File([bytes], file.name, { type: file.type }));
       }
       const element = document.querySelector(target);
       const box = element.getBoundingClientRect();
       const at = { bubbles: true, cancelable: true, dataTransfer: transfer, clientX: box.left + 5, clientY: box.top + 5 };
       element.dispatchEvent(new DragEvent('dragover', at));
       element.dispatchEvent(new DragEvent('drop', at));`,
      [dropped, inlineOf(blockId)],
    );
  }

  test('a dropped Markdown file and PDF land at the end of the page in drop order', async () => {
    await openPage(PAGE.drop);
    const pdf = join(files, 'dropped.pdf');
    await writePdf(pdf, 'Text from the PDF');
    const dropped = [
      { name: 'NOTES.MD', type: '', base64: Buffer.from('# Dropped notes\n\nMarkdown body').toString('base64') },
      { name: 'dropped.pdf', type: 'application/pdf', base64: (await readFile(pdf)).toString('base64') },
    ];
    await clickInto('d-title');
    await dropFiles(dropped, 'd-text');
    const blocks = await storedWhere(PAGE.drop, (list) => list.some((entry) => entry.content?.[0]?.text === 'Text from the PDF'), 'both files converted');
    const texts = blocks.map((entry) => [entry.type, (entry.content ?? []).map((item) => item.text).join('')]).filter(([, value]) => value !== '');
    assert.deepEqual(texts, [
      ['heading', 'Drop'],
      ['paragraph', 'Existing'],
      ['heading', 'Dropped notes'],
      ['paragraph', 'Markdown body'],
      ['paragraph', 'Text from the PDF'],
    ]);
    assert.ok(!blocks.some((entry) => entry.type === 'file' || entry.type === 'image'), 'no file block for the documents');
  });

  test('a picture dropped together with a Markdown file gets its image block at the drop point; the Markdown is imported', async () => {
    await openPage(PAGE.dropMixed);
    await clickInto('x-title');
    await dropFiles(
      [
        { name: 'third.markdown', type: '', base64: Buffer.from('## Third\n\nFrom the file').toString('base64') },
        { name: 'dot.png', type: 'image/png', base64: DOT_PNG },
      ],
      'x-text',
    );
    const blocks = await storedWhere(
      PAGE.dropMixed,
      (list) => list.some((entry) => entry.type === 'image' && entry.props.url?.startsWith('data:')) && list.some((entry) => entry.content?.[0]?.text === 'From the file'),
      'the picture stored and the Markdown imported',
    );
    assert.deepEqual(
      blocks.map((entry) => entry.type === 'image' ? ['image', entry.props.name, entry.props.url] : [entry.type, (entry.content ?? []).map((item) => item.text).join('')]).filter(([, value]) => value !== ''),
      [
        ['heading', 'Mixed'],
        // Dropped on the upper half of the paragraph, the picture goes before it.
        ['image', 'dot.png', `data:image/png;base64,${DOT_PNG}`],
        ['paragraph', 'Below the picture'],
        ['heading', 'Third'],
        ['paragraph', 'From the file'],
      ],
    );
    assert.ok(!blocks.some((entry) => entry.type === 'file'), 'no file block for the Markdown file');
  });
});
