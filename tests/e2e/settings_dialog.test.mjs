// The settings dialog in the real app: every control changes the stored settings and the root element at
// once, the colour picker follows real pointer drags and typed colours, and the About tab shows the
// version and the searchable notice list.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { clickTopBarEntry, openWorkspaceFromWelcome, pressKeys, rightClick, textsOf } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { ARROW_LEFT, ARROW_RIGHT, ESCAPE } from './keys.mjs';

function stored(app) {
  return app.execute('return JSON.parse(localStorage.getItem("lv2:settings") ?? "{}")');
}

// What the root element shows of the settings.
function rootLook(app) {
  return app.execute(`
    const root = document.querySelector('.app');
    return {
      className: root.className,
      zoom: root.style.getPropertyValue('--zoom'),
      font: root.style.getPropertyValue('--font-ui'),
      primary: root.style.getPropertyValue('--primary'),
      lang: root.getAttribute('lang'),
      spellcheck: root.getAttribute('spellcheck'),
    };`);
}

// Waits until the stored settings and the root element both show a pick.
async function settled(app, key, value, rootCheck) {
  return waitFor(
    async () => {
      const settings = await stored(app);
      const look = await rootLook(app);
      return settings[key] === value && (!rootCheck || rootCheck(look)) ? { settings, look } : false;
    },
    { what: `${key} to become ${JSON.stringify(value)}` },
  );
}

async function openSettings(app) {
  await clickTopBarEntry(app, 'file', 'Settings…');
  return app.waitForElement('.settings-dialog');
}

// The option button for `value` in the `group`-th row of choices of the `section`-th section (from 0).
function option(app, section, value, group = 0) {
  return waitFor(
    () =>
      app.execute(
        `const [section, group, value] = arguments;
         const sections = document.querySelectorAll('.settings-tab .setting-section');
         const row = sections[section]?.querySelectorAll('.option-buttons')[group];
         return row?.querySelector('button[data-value="' + value + '"]') ?? null;`,
        [section, group, String(value)],
      ),
    { what: `the option ${value}` },
  );
}

async function pick(app, section, value, group = 0) {
  const button = await option(app, section, value, group);
  // The tab scrolls by itself; the driver does not always bring a button inside it into view.
  await app.execute('arguments[0].scrollIntoView({ block: "center" })', [button]);
  await button.click();
}

async function openTab(app, label) {
  const tab = await waitFor(
    () =>
      app.execute(
        `return [...document.querySelectorAll('[data-slot="tabs-trigger"]')].find((el) => el.textContent === arguments[0]) ?? null`,
        [label],
      ),
    { what: `the tab ${label}` },
  );
  await tab.click();
  await waitFor(async () => (await tab.attribute('data-state')) === 'active', { what: `the tab ${label} to open` });
}

// Presses at an offset from an element's centre, moves to a second offset and releases there.
async function drag(app, element, from, to) {
  await app.session.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin: element.toJSON(), x: from.x, y: from.y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerMove', origin: element.toJSON(), x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), duration: 100 },
        { type: 'pointerMove', origin: element.toJSON(), x: to.x, y: to.y, duration: 100 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await app.session.releaseActions();
}

const SWATCHES = ['#4fd8ff', '#7c9cff', '#67e8c3', '#b58cff', '#ff9f6b', '#ff7ab2', '#ffd166', '#8be28b'];

describe('the settings dialog', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-settings-'));
    app = await startApp();
    // A page is open so that the page column's width can be seen.
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement('.select-page .create-page');
    await app.click('.select-page .create-page');
    await app.waitForElement('.editor-wrap');
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('opens from the top bar on the Appearance tab inside the root element', async () => {
    await openSettings(app);
    const shown = await app.execute(`
      const panel = document.querySelector('.settings-dialog');
      return {
        inRoot: panel.closest('.app') !== null,
        title: panel.querySelector('[data-slot="dialog-title"]').textContent,
        tabs: [...panel.querySelectorAll('[data-slot="tabs-trigger"]')].map((el) => [el.textContent, el.dataset.state]),
        top: Math.round(panel.getBoundingClientRect().top),
      };`);
    assert.equal(shown.inRoot, true);
    assert.equal(shown.title, 'Settings');
    assert.deepEqual(shown.tabs, [
      ['Appearance', 'active'],
      ['Markdown', 'inactive'],
      ['Account', 'inactive'],
      ['About', 'inactive'],
    ]);
    assert.equal(shown.top, 24);
  });

  test('the language switches the visible texts to German and back', async () => {
    await pick(app, 0, 'de');
    await settled(app, 'language', 'de');
    await waitFor(async () => (await textsOf(app, '.settings-dialog [data-slot="dialog-title"]'))[0] === 'Einstellungen', {
      what: 'the German title',
    });
    assert.deepEqual(await textsOf(app, '.settings-dialog [data-slot="tabs-trigger"]'), ['Darstellung', 'Markdown', 'Konto', 'Über']);
    assert.deepEqual(await textsOf(app, '.settings-tab .setting-section:first-child .option-buttons button'), [
      'Automatisch',
      'English',
      'Deutsch',
    ]);
    await pick(app, 0, 'en');
    await settled(app, 'language', 'en');
    await waitFor(async () => (await textsOf(app, '.settings-dialog [data-slot="dialog-title"]'))[0] === 'Settings', {
      what: 'the English title',
    });
  });

  test('mode, base colour, font and spell checking apply at once', async () => {
    await pick(app, 1, 'dark');
    await settled(app, 'theme', 'dark', (look) => /\bdark\b/.test(look.className));
    assert.equal(await app.execute('return document.body.className'), 'preset-stone dark');
    await pick(app, 1, 'zinc', 1);
    const { look } = await settled(app, 'basePreset', 'zinc', (root) => root.className.startsWith('app preset-zinc dark'));
    assert.equal(look.className, 'app preset-zinc dark');
    const pressed = await (await option(app, 1, 'zinc', 1)).attribute('aria-pressed');
    assert.equal(pressed, 'true');

    await pick(app, 3, 'cascadia');
    await settled(app, 'uiFont', 'cascadia', (root) => root.font === '"Cascadia Code", ui-monospace, monospace');
    await pick(app, 4, 'fr');
    await settled(app, 'spellcheck', 'fr', (root) => root.lang === 'fr' && root.spellcheck === 'true');
    await pick(app, 4, 'off');
    await settled(app, 'spellcheck', 'off', (root) => root.lang === null && root.spellcheck === 'false');
  });

  test('an accent swatch, then a custom colour dragged in the picker and typed as hex', async () => {
    const swatch = await app.find('.accent-swatch[data-color="#ff7ab2"]');
    await swatch.click();
    await settled(app, 'accent', '#ff7ab2', (root) => root.primary === '#ff7ab2');

    await app.click('.accent-custom');
    await app.waitForElement('.color-picker');
    // The accent is a swatch, so the picker starts from its own colour; the swatch keeps its ring.
    assert.equal(await app.execute('return document.querySelector(".cp-hex").value'), '#7c9cff');
    assert.equal(await (await app.find('.accent-swatch[data-color="#ff7ab2"]')).attribute('aria-pressed'), 'true');

    // A drag from the middle of the field towards its upper right picks a stronger, brighter colour.
    const field = await app.find('.cp-sv');
    await drag(app, field, { x: 0, y: 0 }, { x: 60, y: -30 });
    // The page handles the moves after the driver has sent them: wait until the last one has landed.
    const custom = await waitFor(
      async () => {
        const { accent } = await stored(app);
        const shown = await app.execute(`
          return { fill: document.querySelector('.accent-custom').style.background,
                   hex: document.querySelector('.cp-hex').value,
                   primary: document.querySelector('.app').style.getPropertyValue('--primary') };`);
        const done = /^#[0-9a-f]{6}$/.test(accent) && !SWATCHES.includes(accent) && shown.hex === accent;
        return done && shown.primary === accent ? { accent, ...shown } : false;
      },
      { what: 'a custom accent from the drag' },
    );
    assert.notEqual(custom.fill, '', 'the custom button fills with the accent');
    // Towards the right and up from the middle: more saturated and brighter than halfway.
    const [r, g, b] = [1, 3, 5].map((at) => parseInt(custom.accent.slice(at, at + 2), 16));
    assert.ok(Math.max(r, g, b) > 128, `${custom.accent} is brighter than halfway`);
    assert.ok(b > r && b > g, `${custom.accent} keeps the blue hue of #7c9cff`);
    const hueBefore = await app.execute('return document.querySelector(".cp-thumb.hue").style.left');

    // Released far below the field, outside it: the drag followed the pointer across the window.
    await drag(app, field, { x: 0, y: 0 }, { x: 0, y: 200 });
    await settled(app, 'accent', '#000000', (root) => root.primary === '#000000');
    assert.equal(await app.execute('return document.querySelector(".cp-thumb.hue").style.left'), hueBefore, 'black keeps the hue');

    // Typed text changes nothing until it is "#" and six digits; the field then shows the colour in lower case.
    const hex = await app.find('.cp-hex');
    await hex.clear();
    await hex.type('abcdef');
    await hex.clear();
    await hex.type('#abcde');
    assert.equal((await stored(app)).accent, '#000000');
    await hex.type('F');
    await settled(app, 'accent', '#abcdef', (root) => root.primary === '#abcdef');
    await waitFor(async () => (await app.execute('return document.querySelector(".cp-hex").value')) === '#abcdef', {
      what: 'the hex field to show the reported colour',
    });

    await app.click('.accent-default');
    await settled(app, 'accent', 'default', (root) => root.primary === '');
    assert.deepEqual(await app.findAll('.color-picker'), []);
  });

  test('the zoom slider and the page width apply at once', async () => {
    const thumb = await app.find('[data-slot="slider-thumb"]');
    await thumb.click();
    await pressKeys(app, ARROW_RIGHT, ARROW_RIGHT);
    await settled(app, 'zoom', 110, (root) => root.zoom === '1.1');
    assert.match(await app.text('.zoom-value'), /^110%$/);
    await pressKeys(app, ARROW_LEFT, ARROW_LEFT);
    await settled(app, 'zoom', 100, (root) => root.zoom === '1');

    for (const [width, maxWidth] of [['narrow', '640px'], ['full', '100%'], ['wide', '820px']]) {
      await pick(app, 5, width);
      await settled(app, 'width', width);
      await waitFor(async () => (await app.execute('return document.querySelector(".editor-wrap").style.maxWidth')) === maxWidth, {
        what: `the page column at ${maxWidth}`,
      });
    }
  });

  test('at 125 % zoom a press in the middle of the field picks half saturation and half value', async () => {
    // The driver places element clicks without the zoom, so here the buttons are pressed from the page
    // and the pointer goes to window coordinates.
    await app.execute('document.querySelector(\'[data-slot="slider-thumb"]\').focus()');
    await pressKeys(app, ARROW_RIGHT, ARROW_RIGHT, ARROW_RIGHT, ARROW_RIGHT, ARROW_RIGHT);
    await settled(app, 'zoom', 125, (root) => root.zoom === '1.25');
    await app.execute('document.querySelector(".accent-custom").click()');
    await app.waitForElement('.cp-sv');
    // Boxes inside the zoomed root count in its own units: the field's middle in the window is at its
    // box's middle times the zoom. The page's own hit testing confirms where the field is drawn.
    const place = await app.execute(`
      const field = document.querySelector('.cp-sv');
      field.scrollIntoView({ block: 'center' });
      const box = field.getBoundingClientRect();
      const middle = { x: Math.round((box.left + box.width / 2) * 1.25), y: Math.round((box.top + box.height / 2) * 1.25) };
      const rightOfIt = (box.right * 1.25) + 3;
      return { middle, hitsField: document.elementFromPoint(middle.x, middle.y) === field,
               pastRightEdge: document.elementFromPoint(rightOfIt, middle.y) === field };`);
    assert.deepEqual([place.hitsField, place.pastRightEdge], [true, false]);
    await app.session.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: 'viewport', x: place.middle.x, y: place.middle.y },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ]);
    await app.session.releaseActions();
    const accent = await waitFor(
      async () => {
        const value = (await stored(app)).accent;
        return value !== 'default' ? value : false;
      },
      { what: 'the accent from the press' },
    );
    const channels = [1, 3, 5].map((at) => parseInt(accent.slice(at, at + 2), 16));
    // The hue of #7c9cff at s = v = 0.5: the largest channel is 127.5, the smallest 63.75.
    assert.ok(Math.abs(Math.max(...channels) - 127.5) <= 4, `${accent}: value near half`);
    assert.ok(Math.abs(Math.min(...channels) - 63.75) <= 4, `${accent}: saturation near half`);
    await app.execute('document.querySelector(".accent-default").click()');
    await settled(app, 'accent', 'default');
    await app.execute('document.querySelector(\'[data-slot="slider-thumb"]\').focus()');
    await pressKeys(app, ARROW_LEFT, ARROW_LEFT, ARROW_LEFT, ARROW_LEFT, ARROW_LEFT);
    await settled(app, 'zoom', 100, (root) => root.zoom === '1');
  });

  test('at 160 % zoom the settings and the cloud dialogs grow with the zoom, their tabs and fields inside them', async () => {
    const zoom = 1.6;
    // Presses an element where the zoomed page draws it: its box counts in the root's units.
    const pressDrawn = async (selector, text) => {
      const at = await waitFor(
        () =>
          app.execute(
            `const [selector, text, zoom] = arguments;
             const element = [...document.querySelectorAll(selector)].find((el) => !text || el.textContent.startsWith(text));
             if (!element) return null;
             const box = element.getBoundingClientRect();
             return { x: Math.round((box.left + box.width / 2) * zoom), y: Math.round((box.top + box.height / 2) * zoom) };`,
            [selector, text, zoom],
          ),
        { what: `${selector} ${text ?? ''}` },
      );
      await app.session.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', origin: 'viewport', x: at.x, y: at.y }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
        },
      ]);
      await app.session.releaseActions();
    };
    // The panel's width in the root's units, the width it should have, and what of its contents overflows it.
    const measure = (selector) =>
      app.execute(
        `const [selector, zoom, widest] = arguments;
         const panel = document.querySelector(selector);
         const box = panel.getBoundingClientRect();
         const outside = [...panel.querySelectorAll('[data-slot="tabs-trigger"], input, button, h2')]
           .filter((el) => { const b = el.getBoundingClientRect(); return b.width > 0 && (b.left < box.left - 0.5 || b.right > box.right + 0.5); })
           .map((el) => el.textContent || el.placeholder || el.tagName);
         const list = panel.querySelector('[data-slot="tabs-list"]');
         return {
           width: Math.round(box.width),
           expected: Math.round(Math.min(widest, innerWidth / zoom - 48)),
           outside,
           listOverflows: list !== null && list.scrollWidth > list.clientWidth,
         };`,
        [selector, zoom, selector === '.settings-dialog' ? 448 : 512],
      );

    await app.execute('document.querySelector(\'[data-slot="slider-thumb"]\').focus()');
    await pressKeys(app, ...Array(12).fill(ARROW_RIGHT));
    await settled(app, 'zoom', 160, (root) => root.zoom === '1.6');
    const settings = await measure('.settings-dialog');
    assert.deepEqual(settings, { width: settings.expected, expected: 448, outside: [], listOverflows: false });

    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'the settings to close' });
    await pressDrawn('.tb-ctl[data-menu="file"]');
    await pressDrawn('.tb-menu-item', 'Cloud backups');
    await app.waitForElement('.cloud-dialog');
    const cloud = await measure('.cloud-dialog');
    assert.deepEqual(cloud, { width: cloud.expected, expected: 512, outside: [], listOverflows: false });

    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.cloud-dialog')).length === 0, { what: 'the cloud dialog to close' });
    await pressDrawn('.tb-ctl[data-menu="file"]');
    await pressDrawn('.tb-menu-item', 'Settings');
    await app.waitForElement('.settings-dialog');
    await app.execute('document.querySelector(\'[data-slot="slider-thumb"]\').focus()');
    await pressKeys(app, ...Array(12).fill(ARROW_LEFT));
    await settled(app, 'zoom', 100, (root) => root.zoom === '1');
  });

  test('the Markdown tab stores its choices; the split level is disabled for a single page', async () => {
    await openTab(app, 'Markdown');
    await pick(app, 0, 'folder');
    await settled(app, 'mdExportLayout', 'folder');
    for (const [mapping, disabled] of [['single', true], ['ask', false], ['split', false]]) {
      await pick(app, 1, mapping);
      await settled(app, 'mdImportMapping', mapping);
      const states = await app.execute(
        `return [...document.querySelectorAll('.settings-tab .setting-section')[1].querySelectorAll('.option-buttons')[1].querySelectorAll('button')].map((b) => b.disabled)`,
      );
      assert.deepEqual(states, [disabled, disabled, disabled], `split level with ${mapping}`);
    }
    await pick(app, 1, 2, 1);
    await settled(app, 'mdSplitLevel', 2);
    await pick(app, 2, 'plain');
    await settled(app, 'mdPasteBehavior', 'plain');
  });

  test('the About tab shows the version and a searchable list that opens to licence texts', async () => {
    await openTab(app, 'About');
    const version = await app.invoke('host/app_version');
    await waitFor(async () => (await app.text('.about-version')) === version, { what: 'the version' });
    const total = await waitFor(
      async () => {
        const placeholder = await app.execute('return document.querySelector(".license-search").placeholder');
        const match = /^Search (\d+) components…$/.exec(placeholder);
        return match ? Number(match[1]) : false;
      },
      { what: 'the notice list' },
    );
    assert.ok(total > 0);
    assert.equal(await app.execute('return document.querySelectorAll(".license-entry").length'), total);

    const search = await app.find('.license-search');
    await search.type('  MIT ');
    const found = await waitFor(
      async () => {
        const rows = await app.execute(
          `return [...document.querySelectorAll('.license-entry')].map((el) => [el.querySelector('.license-name').firstChild.textContent.trim(), el.querySelector('.license-expression').textContent, el.querySelector('.license-eco').textContent])`,
        );
        return rows.length < total ? rows : false;
      },
      { what: 'the search to narrow the list' },
    );
    assert.ok(found.length > 0);
    for (const [name, license] of found) assert.ok(`${name} ${license}`.toLowerCase().includes('mit'), `${name} ${license}`);
    assert.ok(found.every(([, , badge]) => ['core', 'web'].includes(badge)));

    // "react" is one of the web UI's own packages, with its licence file.
    await search.clear();
    await search.type('react-dom');
    const entry = await app.waitForElement('.license-entry-button');
    await entry.click();
    const detail = await app.waitForElement('.license-detail .license-text');
    assert.match(await detail.text(), /Permission is hereby granted/);
    assert.equal(await (await app.find('.license-entry-button')).attribute('aria-expanded'), 'true');
    await (await app.find('.license-entry-button')).click();
    await waitFor(async () => (await app.findAll('.license-detail')).length === 0, { what: 'the entry to close' });

    await search.clear();
    await search.type('no-such-component-anywhere');
    await waitFor(async () => (await textsOf(app, '.license-note'))[0] === 'No component matches.', { what: 'no match' });
  });

  test('Done and Escape close it; the sidebar button opens it again', async () => {
    await app.click('.settings-done');
    await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'the dialog to close' });
    await app.click('.sidebar button[aria-label="Settings"]');
    await app.waitForElement('.settings-dialog');
    // A new opening starts on the Appearance tab.
    assert.equal(await app.execute('return document.querySelector(\'[data-slot="tabs-trigger"][data-state="active"]\').textContent'), 'Appearance');
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'Escape to close the dialog' });
  });

  test('"Settings…" of the sidebar\'s menu and of the frame\'s menu opens it', async () => {
    for (const target of ['.sidebar-head', '.tb-logo']) {
      await rightClick(app, await app.find(target));
      const item = await waitFor(
        () =>
          app.execute(
            `return [...document.querySelectorAll('.context-menu [role="menuitem"]')].find((el) => el.textContent === 'Settings…') ?? null`,
          ),
        { what: `"Settings…" in the menu of ${target}` },
      );
      await item.click();
      await app.waitForElement('.settings-dialog');
      await app.click('.settings-done');
      await waitFor(async () => (await app.findAll('.settings-dialog')).length === 0, { what: 'the dialog to close' });
    }
  });
});
