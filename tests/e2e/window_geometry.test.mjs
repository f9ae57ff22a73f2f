// The window as drawn, checked by geometry rather than by pixels, at zoom 80, 100 and 125 %: the slash and
// mention menus (opaque, inside the window, no taller than their limit, scrolling to the marked row), the code
// blocks' labels, buttons and line numbers (inside their blocks, one number per row, blocks of empty lines
// included), long code lines (they widen the scroll area and never wrap), the About tab's rows (each shows its
// package's name) and the texts of the controls, in English and German (none wider than its control). Inside
// the zoomed root this engine gives boxes in the root's own pixels, in which the window is innerWidth / zoom
// wide. A screenshot of every case is kept in the folder QUORVEL_SCREENSHOTS names, for a person to look at.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { CODE_LINE_TOPS, openWorkspaceFromWelcome, pressKeys } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { ARROW_DOWN, ARROW_UP, BACKSPACE, ENTER, ESCAPE } from './keys.mjs';

const id = (n) => `6a7b0c30-0000-4000-8000-${String(n).padStart(12, '0')}`;
const MENUS = id(1);
const CODE = id(2);
const DRAWING = id(3);
// Enough pages for the mention menu to scroll at every zoom.
const MANY = Array.from({ length: 24 }, (_, n) => ({ id: id(100 + n), title: `Chapter ${n + 1}` }));

const text = (value) => (value === '' ? [] : [{ type: 'text', text: value, styles: {} }]);
const block = (blockId, type, value, props = {}) => ({ id: blockId, type, props, content: text(value), children: [] });

const LONG_LINE = `const reallyLongName = [${Array.from({ length: 40 }, (_, n) => `"item${n}"`).join(', ')}];`;
// The code blocks, with their lines: each shows line numbers.
const CODE_BLOCKS = [
  { id: 'k-plain', code: 'one\ntwo\nthree' },
  { id: 'k-middle', code: 'first\n\nthird' },
  { id: 'k-empty-two', code: '\n' },
  { id: 'k-empty-three', code: '\n\n' },
  { id: 'k-empty', code: '' },
  { id: 'k-long', code: `${LONG_LINE}\nnext` },
  { id: 'k-tail', code: 'last\n' },
];

async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'));
  const page = ({ id: pageId, title }) => ({ id: pageId, title, kind: 'page', children: [] });
  const manifest = {
    version: 1,
    pages: [page({ id: MENUS, title: 'Menus' }), page({ id: CODE, title: 'Code' }), page({ id: DRAWING, title: 'Drawing' }), ...MANY.map(page)],
  };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
  const menus = [block('m-title', 'heading', 'Menus', { level: 1 }), block('m-empty', 'paragraph', '')];
  const code = [
    block('k-title', 'heading', 'Code', { level: 1 }),
    ...CODE_BLOCKS.flatMap((entry, n) => [block(entry.id, 'codeBlock', entry.code, { language: n % 2 ? 'text' : 'javascript' }), block(`k-gap-${n}`, 'paragraph', `After ${n}`)]),
  ];
  // Text above the diagram, so that its source box starts near the bottom of the window.
  const drawing = [
    block('d-title', 'heading', 'Drawing', { level: 1 }),
    ...Array.from({ length: 12 }, (_, n) => block(`d-text-${n}`, 'paragraph', `Paragraph ${n + 1}`)),
    { id: 'd-chart', type: 'diagram', props: { source: 'flowchart TD\n  A[Start] --> B[Next]' }, children: [] },
    block('d-end', 'paragraph', 'The end'),
  ];
  await writeFile(join(folder, 'pages', `${DRAWING}.json`), JSON.stringify(drawing));
  await writeFile(join(folder, 'pages', `${MENUS}.json`), JSON.stringify(menus));
  await writeFile(join(folder, 'pages', `${CODE}.json`), JSON.stringify(code));
}

function keepScreenshot(app, name) {
  return app.keepScreenshot(`window_geometry-${name}`);
}

/** Stores the settings and the line-number choice and starts the app again, so that they apply from the start. */
async function restartWith(app, settings) {
  await app.execute(
    `const [settings, key, ids] = arguments;
     localStorage.setItem('lv2:settings', JSON.stringify({ ...JSON.parse(localStorage.getItem('lv2:settings') ?? '{}'), ...settings }));
     localStorage.setItem(key, JSON.stringify(ids));`,
    [settings, `lv2:lnums:${CODE}`, CODE_BLOCKS.map((entry) => entry.id)],
  );
  await app.restart();
  await app.waitForElement(`.tree .tree-row[data-id="${MENUS}"]`);
  await waitFor(async () => (await app.execute(`return getComputedStyle(document.querySelector('.app')).zoom`)) === String(settings.zoom / 100), {
    what: `the zoom of ${settings.zoom} %`,
  });
}

// Presses go through the page: the driver's own clicks miss what the zoomed root draws.
function press(app, css) {
  return app.execute(`document.querySelector(arguments[0]).click()`, [css]);
}

async function openPage(app, pageId, ready) {
  await press(app, `.tree .tree-row[data-id="${pageId}"]`);
  await app.waitForElement(ready, { timeout: 20000 });
}

/**
 * Puts the text cursor into the page's empty paragraph and types the trigger of a menu; once more when the
 * editor, still starting, took the key as text.
 */
async function openMenu(app, trigger) {
  // A real press on the page's blank lower right corner first: keys reach a window only once it has been used.
  const [width, height] = await app.execute('return [innerWidth, innerHeight]');
  await app.session.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: 'viewport', x: width - 30, y: height - 30 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    },
  ]);
  await app.session.releaseActions();
  await waitFor(
    async () => {
      // A trigger taken as text before is taken back.
      if (await app.execute(`return document.querySelector('.bn-editor [data-id="m-empty"]').textContent !== ''`)) await pressKeys(app, BACKSPACE);
      await app.execute(
        `const element = document.querySelector('.bn-editor [data-id="m-empty"] .bn-inline-content');
         element.closest('.bn-editor').focus();
         const range = document.createRange();
         range.selectNodeContents(element);
         getSelection().removeAllRanges();
         getSelection().addRange(range);`,
      );
      await pressKeys(app, trigger);
      return waitFor(async () => (await app.findAll('.bn-suggestion-menu .bn-suggestion-menu-item')).length > 0, { timeout: 3000 }).catch(() => false);
    },
    { timeout: 20000, interval: 500, what: `the menu of ${trigger}` },
  );
}

/** The open menu's look and place, in the root's pixels, with the window's size and the marked row. */
function menuGeometry(app) {
  return app.execute(`
    const menu = document.querySelector('.bn-suggestion-menu');
    const zoom = parseFloat(getComputedStyle(document.querySelector('.app')).zoom);
    const style = getComputedStyle(menu);
    const box = menu.getBoundingClientRect();
    const items = [...menu.querySelectorAll('.bn-suggestion-menu-item')];
    const marked = items.findIndex((item) => item.getAttribute('aria-selected') === 'true');
    const markedBox = marked >= 0 ? items[marked].getBoundingClientRect() : null;
    return {
      background: style.backgroundColor,
      border: style.borderTopWidth + ' ' + style.borderTopStyle,
      shadow: style.boxShadow,
      box: { top: box.top, bottom: box.bottom, left: box.left, right: box.right, height: box.height },
      window: { width: innerWidth / zoom, height: innerHeight / zoom },
      scrolls: menu.scrollHeight > menu.clientHeight,
      count: items.length,
      marked,
      markedInView: markedBox !== null && markedBox.top >= box.top - 1 && markedBox.bottom <= box.bottom + 1,
    };`);
}

function assertMenu(shown, what) {
  const limit = Math.min(360, shown.window.height - 140);
  assert.notEqual(shown.background, 'rgba(0, 0, 0, 0)', `${what}: a background`);
  assert.notEqual(shown.border.split(' ')[1], 'none', `${what}: a border`);
  assert.notEqual(shown.shadow, 'none', `${what}: a shadow`);
  assert.ok(shown.box.height <= limit + 1, `${what}: ${shown.box.height} px high, at most ${limit}`);
  assert.ok(shown.box.top >= 0 && shown.box.left >= 0, `${what}: inside the window, ${JSON.stringify(shown.box)}`);
  assert.ok(shown.box.bottom <= shown.window.height + 0.5 && shown.box.right <= shown.window.width + 0.5, `${what}: inside the window, ${JSON.stringify(shown)}`);
  assert.ok(shown.scrolls, `${what}: its rows scroll`);
}

/** Each code block's box and what the overlay drew for it, and the rows of its lines that hold text. */
function codeGeometry(app) {
  return app.execute(
    `const [ids] = arguments;
     const column = document.querySelector('.editor-wrap').getBoundingClientRect();
     const labels = [...document.querySelectorAll('.code-lang')];
     const gutters = [...document.querySelectorAll('.code-gutter')];
     const plain = (r) => ({ top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height });
     return ids.map((blockId, index) => {
       const content = document.querySelector('.bn-editor [data-id="' + blockId + '"] [data-content-type="codeBlock"]');
       const code = content.querySelector('code');
       const tops = (${CODE_LINE_TOPS})(code);
       const gutter = gutters[index];
       return {
         block: plain(content.getBoundingClientRect()),
         label: plain(labels[index].querySelector('.code-lang-trigger').getBoundingClientRect()),
         button: plain(labels[index].querySelector('.code-ln-btn').getBoundingClientRect()),
         numbers: gutter ? [...gutter.children].map((row) => ({ text: row.textContent, ...plain(row.getBoundingClientRect()) })) : [],
         rows: tops,
         lineHeight: parseFloat(getComputedStyle(content.querySelector('pre')).lineHeight),
         scroll: { width: content.scrollWidth, client: content.clientWidth },
         codeRows: new Set([...code.getClientRects()].map((r) => Math.round(r.top))).size,
         column: plain(column),
       };
     });`,
    [CODE_BLOCKS.map((entry) => entry.id)],
  );
}

const inside = (inner, outer) =>
  inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5 && inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;

/**
 * Every control whose text is wider than the room inside it: buttons, tabs, menu entries and option cards that
 * are shown. The room is the control's box less its padding and border; the text is measured as laid out.
 */
function overflowingControls(app) {
  return app.execute(`
    const found = [];
    for (const control of document.querySelectorAll('button, [role="tab"], [role="menuitem"], .tb-menu-item, .ctx-item')) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || control.closest('.bn-editor, .code-lang-menu')) continue;
      const style = getComputedStyle(control);
      if (style.visibility === 'hidden') continue;
      // What the control draws: its icons and its texts, but not a label hidden for screen readers.
      const drawn = [];
      let words = '';
      const walker = document.createTreeWalker(control, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.parentElement.closest('.sr-only')) continue;
        words += node.data;
        const range = document.createRange();
        range.selectNodeContents(node);
        drawn.push(...range.getClientRects());
      }
      if (words.trim() === '') continue;
      for (const icon of control.querySelectorAll('svg')) drawn.push(icon.getBoundingClientRect());
      const texts = drawn.filter((r) => r.width > 0);
      const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
      const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
      // Text cut with an ellipsis is laid out wider than it shows: its element clips it. A label cut so counts as
      // too wide; names the user gave (the workspace's) and the About list's names and versions are cut by design.
      const cut = [control, ...control.querySelectorAll('*')].filter((el) => getComputedStyle(el).textOverflow === 'ellipsis');
      if (cut.length > 0) {
        const hidden = cut.find((el) => el.scrollWidth > el.clientWidth + 1);
        if (hidden && !control.matches('.license-entry-button, .workspace-button'))
          found.push({ text: words.trim(), room: hidden.clientWidth, width: hidden.scrollWidth, cut: true, className: String(control.className).slice(0, 60) });
        continue;
      }
      const textLeft = Math.min(...texts.map((r) => r.left));
      const textRight = Math.max(...texts.map((r) => r.right));
      if (textLeft < left - 1 || textRight > right + 1)
        found.push({ text: words.trim(), room: Math.round(right - left), width: Math.round(textRight - textLeft), className: String(control.className).slice(0, 60) });
    }
    return found;`);
}

describe('the window as drawn, at three zooms', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-geometry-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${MENUS}"]`);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  for (const zoom of [80, 100, 125]) {
    test(`at ${zoom} % the slash and mention menus are opaque, inside the window, limited in height and scroll to the marked row`, async () => {
      await restartWith(app, { zoom, language: 'en' });
      await openPage(app, MENUS, '.bn-editor [data-id="m-empty"]');
      for (const [trigger, name] of [['/', 'slash'], ['@', 'mention']]) {
        await openMenu(app, trigger);
        const opened = await menuGeometry(app);
        assertMenu(opened, `the ${name} menu`);
        assert.equal(opened.marked, 0, `the ${name} menu marks its first row`);
        await keepScreenshot(app, `${name}-menu-${zoom}`);
        // Up from the first row marks the last one, and the menu scrolls it into view.
        await pressKeys(app, ARROW_UP);
        const last = await waitFor(async () => {
          const shown = await menuGeometry(app);
          return shown.marked === shown.count - 1 && shown.markedInView ? shown : false;
        }, { what: `the ${name} menu's last row marked and in view` });
        assertMenu(last, `the ${name} menu at its last row`);
        await keepScreenshot(app, `${name}-menu-${zoom}-last-row`);
        await pressKeys(app, ARROW_DOWN);
        await waitFor(async () => {
          const shown = await menuGeometry(app);
          return shown.marked === 0 && shown.markedInView;
        }, { what: `the ${name} menu's first row marked again and in view` });
        await pressKeys(app, ESCAPE);
        await waitFor(async () => (await app.findAll('.bn-suggestion-menu')).length === 0, { what: `the ${name} menu to close` });
        await pressKeys(app, BACKSPACE);
      }
    });

    test(`at ${zoom} % every code block's label, button and numbers lie inside it, one number per line, and long lines scroll`, async () => {
      await openPage(app, CODE, '.code-gutter');
      const blocks = await waitFor(async () => {
        const measured = await codeGeometry(app);
        return measured.every((entry) => entry.numbers.length === entry.rows.length) ? measured : false;
      }, { what: 'a number for every line of every code block' });
      await app.execute(`document.querySelector('.bn-editor [data-id="k-empty-three"]').scrollIntoView({ block: 'center' })`);
      await keepScreenshot(app, `code-blocks-${zoom}`);
      for (const [index, entry] of blocks.entries()) {
        const what = `${CODE_BLOCKS[index].id} ${JSON.stringify(entry)}`;
        assert.ok(inside(entry.label, entry.block), `the label inside its block: ${what}`);
        assert.ok(entry.label.top - entry.block.top < 12, `the label at the block's top: ${what}`);
        assert.ok(inside(entry.button, entry.block), `the "#" button inside its block: ${what}`);
        assert.deepEqual(entry.numbers.map((number) => number.text), entry.rows.map((_, n) => String(n + 1)), what);
        for (const [n, number] of entry.numbers.entries()) {
          assert.ok(inside({ ...number, left: entry.block.left, right: entry.block.left }, entry.block), `number ${n + 1} inside its block: ${what}`);
          if (entry.rows[n] !== null) assert.ok(Math.abs(number.top - entry.rows[n]) < 1.5, `number ${n + 1} on its line's row: ${what}`);
          // One row apart, as the lines are: no two numbers on one row, empty lines included.
          if (n > 0) assert.ok(Math.abs(number.top - entry.numbers[n - 1].top - entry.lineHeight) < 1.5, `number ${n + 1} one row below the last: ${what}`);
        }
      }
      const long = blocks[CODE_BLOCKS.findIndex((entry) => entry.id === 'k-long')];
      assert.ok(long.scroll.width > long.scroll.client + 100, `the long line widens the scroll area: ${JSON.stringify(long.scroll)}`);
      assert.equal(long.codeRows, 2, 'two lines on two rows, none wrapped');
      await app.execute(`document.querySelector('.bn-editor [data-id="k-long"] [data-content-type="codeBlock"]').scrollIntoView({ block: 'center' })`);
      await keepScreenshot(app, `code-long-line-${zoom}`);
    });

    for (const language of ['en', 'de']) {
      test(`at ${zoom} % in ${language} no control's text is wider than the control, and every About row shows its name`, async () => {
        if (language === 'de') await restartWith(app, { zoom, language });
        const problems = [];
        const look = async (view) => {
          await keepScreenshot(app, `controls-${language}-${zoom}-${view}`);
          for (const found of await overflowingControls(app)) problems.push({ view, ...found });
        };
        await look('window');
        await press(app, '.tree-actions .import-button');
        await app.waitForElement('.import-menu');
        await look('import-menu');
        await press(app, '.tree-actions .import-button');
        for (const menu of ['file', 'view']) {
          await press(app, `.tb-ctl[data-menu="${menu}"]`);
          await app.waitForElement('.tb-menu-item');
          await look(`${menu}-menu`);
          await press(app, `.tb-ctl[data-menu="${menu}"]`);
          await waitFor(async () => (await app.findAll('.tb-menu-item')).length === 0, { what: `the ${menu} menu to close` });
        }
        await clickTopBarEntryByPage(app);
        for (const [index, tab] of ['appearance', 'markdown', 'account', 'about'].entries()) {
          // A tab opens on the press of the pointer, not on the click.
          await app.execute(
            `document.querySelectorAll('.settings-dialog [data-slot="tabs-trigger"]')[arguments[0]].dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }))`,
            [index],
          );
          await waitFor(() => app.execute(`return document.querySelectorAll('.settings-dialog [data-slot="tabs-trigger"]')[arguments[0]].dataset.state === 'active'`, [index]), {
            what: `the ${tab} tab`,
          });
          if (tab === 'about') await app.waitForElement('.license-entry');
          await look(`settings-${tab}`);
        }
        const rows = await app.execute(`
          return [...document.querySelectorAll('.license-entry-button')].map((row) => {
            const name = row.querySelector('.license-name');
            const range = document.createRange();
            range.selectNodeContents(name.firstChild);
            return { name: name.firstChild.textContent.trim(), shown: name.getBoundingClientRect().width, natural: range.getBoundingClientRect().width, row: row.getBoundingClientRect().width };
          });`);
        assert.ok(rows.length > 100, `the notice list: ${rows.length} rows`);
        const nameless = rows.filter((row) => row.shown < Math.min(row.natural, row.row * 0.3) - 1);
        assert.deepEqual(nameless, [], 'every About row shows its name, or at least a third of the row of it');
        await app.execute(`document.querySelector('.license-entry-button .license-expression[title*=" OR "], .license-entry-button .license-expression[title*=" AND "]')?.scrollIntoView({ block: 'center' })`);
        await keepScreenshot(app, `about-${language}-${zoom}`);
        await pressKeys(app, ESCAPE);
        await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'the settings to close' });
        assert.deepEqual(problems, [], 'texts wider than their controls');
      });
    }
  }
});

/** Moves the real pointer to the middle of an element and, when asked, presses it there; at any zoom. */
async function pointAt(app, css, { press: pressing = false, dx = 0 } = {}) {
  const [x, y] = await app.execute(
    `const zoom = parseFloat(getComputedStyle(document.querySelector('.app')).zoom);
     const element = document.querySelector(arguments[0]);
     const view = element.closest('main')?.getBoundingClientRect();
     const seen = element.getBoundingClientRect();
     if (view && (seen.top < view.top || seen.bottom > view.bottom)) element.scrollIntoView({ block: 'center' });
     const box = element.getBoundingClientRect();
     return [Math.round((box.left + box.width / 2) * zoom) + arguments[1], Math.round((box.top + box.height / 2) * zoom)];`,
    [css, dx],
  );
  const actions = [{ type: 'pointerMove', origin: 'viewport', x, y }];
  if (pressing) actions.push({ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 });
  await app.session.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
}

/** The page's tooltip: its text while it shows, else null. */
function tooltip(app) {
  return app.execute(`const tip = document.querySelector('.app-tooltip'); return tip && !tip.hidden ? tip.textContent : null`);
}

describe('tooltips and the diagram source box, at 125 %', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-tooltips-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${MENUS}"]`);
    await restartWith(app, { zoom: 125, language: 'en' });
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('a tooltip goes when its control is pressed or a popover opens, and names what a press does now', async () => {
    await openPage(app, CODE, '.code-gutter');
    const button = '.code-lang .code-ln-btn';
    await pointAt(app, button);
    assert.equal(await waitFor(() => tooltip(app), { what: 'the tooltip of "#"' }), 'Hide line numbers');
    await keepScreenshot(app, 'tooltip-shown');
    await pointAt(app, button, { press: true });
    assert.equal(await tooltip(app), null, 'gone with the press');
    await waitFor(async () => (await app.execute(`return document.querySelector(arguments[0]).title`, [button])) === 'Show line numbers', { what: 'the new title' });
    await new Promise((done) => setTimeout(done, 1200));
    assert.equal(await tooltip(app), null, 'still gone while the pointer stays on the pressed control');
    await keepScreenshot(app, 'tooltip-after-press');
    // Off the control and back: the tooltip names what a press does now.
    // The "#" button shows once the pointer is over the label, as it comes from the label to the button.
    await pointAt(app, '.bn-editor [data-id="k-gap-0"]');
    await pointAt(app, '.code-lang .code-lang-trigger');
    await pointAt(app, button);
    assert.equal(await waitFor(() => tooltip(app), { what: 'the tooltip again' }), 'Show line numbers');
    // A title that changes while its tooltip shows changes the tooltip.
    await app.execute(`document.querySelector(arguments[0]).title = 'Changed meanwhile'`, [button]);
    await waitFor(async () => (await tooltip(app)) === 'Changed meanwhile', { what: 'the tooltip to follow its title' });
    await pointAt(app, button, { press: true });
    await pointAt(app, button, { press: true });

    // The workspace switcher opens under the pointer: its button's tooltip does not stay over it.
    await pointAt(app, '.workspace-button');
    assert.match(await waitFor(() => tooltip(app), { what: "the workspace button's tooltip" }), /quorvel-tooltips-/);
    await pointAt(app, '.workspace-button', { press: true });
    await app.waitForElement('.switcher-layer');
    await new Promise((done) => setTimeout(done, 1200));
    assert.equal(await tooltip(app), null, 'no tooltip over the open switcher');
    await keepScreenshot(app, 'tooltip-switcher-open');
    await pressKeys(app, ESCAPE);
    await press(app, '.switcher-layer').catch(() => {});
  });

  test("typing in a diagram's source box keeps the box in view as the drawing grows", async () => {
    await openPage(app, DRAWING, '.bn-block[data-id="d-chart"] .lv-visual-svg');
    await pointAt(app, '.bn-block[data-id="d-chart"] .lv-visual-stage');
    await pointAt(app, '.bn-block[data-id="d-chart"] .lv-visual-editbtn', { press: true });
    const source = '.bn-block[data-id="d-chart"] textarea.lv-visual-source';
    await app.waitForElement(source);
    await waitFor(() => app.execute(`return document.activeElement?.matches(arguments[0])`, [source]), { what: 'the source box to take the focus' });
    // The box at the bottom of the page's view, as when a user scrolled down to it.
    await app.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: 'end' })`, [source]);
    const inView = () =>
      app.execute(
        `const box = document.querySelector(arguments[0]).getBoundingClientRect();
         const view = document.querySelector('main.main').getBoundingClientRect();
         const svg = document.querySelector('.bn-block[data-id="d-chart"] .lv-visual-svg').getBoundingClientRect();
         return { box: [box.top, box.bottom], view: [view.top, view.bottom], drawing: svg.height, inside: box.top >= view.top - 1 && box.bottom <= view.bottom + 1 };`,
        [source],
      );
    const start = await inView();
    assert.ok(start.inside, `the box in view at the start: ${JSON.stringify(start)}`);
    let drawn = start.drawing;
    for (const node of ['C', 'D', 'E', 'F']) {
      await (await app.find(source)).type(`${ENTER}  ${String.fromCharCode(node.charCodeAt(0) - 1)} --> ${node}[Step ${node}]`);
      // The drawing grows once it is drawn again, after the pause in typing.
      const now = await waitFor(async () => {
        const shown = await inView();
        return shown.drawing > drawn + 10 ? shown : false;
      }, { timeout: 20000, what: `the drawing with ${node}` });
      // The page moves in the frame the drawing changed in: a script that reads the layout before that frame
      // is drawn (a busy machine delays it) sees the box where it was before.
      await waitFor(async () => (await inView()).inside, { timeout: 5000, what: `the box in view after ${node} was drawn` });
      drawn = now.drawing;
    }
    await keepScreenshot(app, 'diagram-source-in-view');
    await pressKeys(app, ESCAPE);
  });
});

/** Opens the settings from the File menu, through the page. */
async function clickTopBarEntryByPage(app) {
  await press(app, '.tb-ctl[data-menu="file"]');
  await app.waitForElement('.tb-menu-item');
  await app.execute(`[...document.querySelectorAll('.tb-menu-item')].find((el) => el.textContent.startsWith('Settings') || el.textContent.startsWith('Einstellungen')).click()`);
  await app.waitForElement('.settings-dialog');
}
