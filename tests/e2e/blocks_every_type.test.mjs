// A page holding every block type a page file may hold, with every inline type and style, opens in the real
// app and draws each of them: highlighted code, the hint card, the page-link chip, the diagram's and the
// chart's SVG, the table and the media blocks.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome } from './actions.mjs';

const PAGE = '7c1d2e3f-0000-4000-8000-00000000e001';
const TARGET = '7c1d2e3f-0000-4000-8000-00000000e002';
const COLOURED = '7c1d2e3f-0000-4000-8000-00000000e003';
// A 1 x 1 PNG, as the editor stores pasted images.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

const run = (text, styles = {}) => ({ type: 'text', text, styles });
const block = (id, type, props, content, children = []) => ({ id, type, props, ...(content === undefined ? {} : { content }), children });

const BLOCKS = [
  block('t-heading', 'heading', { level: 1 }, [run('Every block')]),
  block('t-paragraph', 'paragraph', {}, [
    run('H'),
    run('2', { subscript: true }),
    run('O and E = mc'),
    run('2', { superscript: true }),
    run(' with '),
    run('bold', { bold: true }),
    run(', '),
    { type: 'link', href: 'https://example.org', content: [run('a link')] },
    run(' and '),
    { type: 'pageLink', props: { pageId: TARGET, label: 'Target' } },
  ]),
  block('t-quote', 'quote', {}, [run('A quote')]),
  block('t-bullet', 'bulletListItem', {}, [run('A bullet')], [block('t-nested', 'bulletListItem', {}, [run('Nested')])]),
  block('t-numbered', 'numberedListItem', {}, [run('A number')]),
  block('t-check', 'checkListItem', { checked: true }, [run('Done')]),
  block('t-toggle', 'toggleListItem', {}, [run('A toggle')]),
  block('t-code', 'codeBlock', { language: 'py' }, [run('def area(r):\n    return 3.14 * r ** 2\n')]),
  block('t-divider', 'divider', {}),
  block('t-table', 'table', {}, {
    type: 'tableContent',
    columnWidths: [null, null],
    rows: [
      { cells: [{ type: 'tableCell', content: [run('Key')], props: {} }, { type: 'tableCell', content: [run('Value')], props: {} }] },
      { cells: [{ type: 'tableCell', content: [run('a')], props: {} }, { type: 'tableCell', content: [run('1')], props: {} }] },
    ],
  }),
  block('t-image', 'image', { name: 'pixel.png', url: PIXEL, caption: 'A pixel' }),
  block('t-video', 'video', {}),
  block('t-audio', 'audio', {}),
  block('t-file', 'file', {}),
  block('t-hint', 'hint', { style: 'warning' }, [run('Mind the gap')]),
  block('t-diagram', 'diagram', { source: 'sequenceDiagram\n  participant App\n  participant API\n  App->>API: Request' }),
  block('t-chart', 'chart', {
    spec: JSON.stringify({ type: 'line', data: { columns: ['Label', 'Visits'], rows: [['Mon', 3], ['Tue', 5]] } }),
  }),
  block('t-last', 'paragraph', {}, [run('The end')]),
];

// Every block type that takes a text or a background colour, with both (the table takes a text colour only).
const COLOURS = { textColor: 'red', backgroundColor: 'blue' };
const COLOURED_BLOCKS = [
  block('c-paragraph', 'paragraph', COLOURS, [run('Paragraph')]),
  block('c-heading', 'heading', { level: 2, ...COLOURS }, [run('Heading')]),
  block('c-quote', 'quote', COLOURS, [run('Quote')]),
  block('c-bullet', 'bulletListItem', COLOURS, [run('Bullet')]),
  block('c-numbered', 'numberedListItem', COLOURS, [run('Number')]),
  block('c-check', 'checkListItem', COLOURS, [run('Check')]),
  block('c-toggle', 'toggleListItem', COLOURS, [run('Toggle')]),
  block('c-table', 'table', { textColor: 'red' }, {
    type: 'tableContent',
    columnWidths: [null],
    rows: [{ cells: [{ type: 'tableCell', content: [run('Cell')], props: {} }] }],
  }),
  block('c-file', 'file', { name: 'notes.txt', url: 'data:text/plain;base64,aGk=', backgroundColor: 'blue' }),
  block('c-image', 'image', { name: 'pixel.png', url: PIXEL, backgroundColor: 'blue' }),
  block('c-plain', 'paragraph', {}, [run('Plain')]),
];

describe('a page holding every block type', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-every-block-'));
    await mkdir(join(workspace, 'pages'));
    await writeFile(
      join(workspace, 'manifest.json'),
      JSON.stringify({
        version: 1,
        pages: [
          { id: PAGE, title: 'Every block', kind: 'page', children: [] },
          { id: TARGET, title: 'Target', kind: 'page', children: [] },
          { id: COLOURED, title: 'Coloured', kind: 'page', children: [] },
        ],
      }),
    );
    await writeFile(join(workspace, 'pages', `${PAGE}.json`), JSON.stringify(BLOCKS));
    await writeFile(join(workspace, 'pages', `${COLOURED}.json`), JSON.stringify(COLOURED_BLOCKS));
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('opens and draws each of them', async () => {
    await (await app.waitForElement(`.tree-row[data-id="${PAGE}"]`)).click();
    await app.waitForElement('.bn-block[data-id="t-last"]', { timeout: 30000 });
    assert.equal(await app.execute(`return document.querySelector('.placeholder.unsupported')`), null);

    // React draws the application's blocks a moment after the editor's own ones: wait for every type.
    const expected = Object.fromEntries(BLOCKS.flatMap((b) => [b, ...b.children]).map((b) => [b.id, b.type]));
    const types = await waitFor(async () => {
      const found = await app.execute(
        `return Object.fromEntries([...document.querySelectorAll('.bn-editor .bn-block[data-id^="t-"]')].map((block) => [
           block.dataset.id, block.querySelector('[data-content-type]')?.dataset.contentType ?? null]));`,
      );
      return Object.values(found).includes(null) ? false : found;
    }, { timeout: 30000, what: 'every block to be in the page' });
    assert.deepEqual(types, expected);

    // What each block draws once its lazily loaded parts have arrived.
    const drawn = await waitFor(
      () =>
        app.execute(
          `const of = (id) => document.querySelector('.bn-block[data-id="' + id + '"]');
           const state = {
             highlighted: of('t-code').querySelectorAll('code span.shiki').length > 3,
             hint: of('t-hint').querySelector('.lv-hint')?.dataset.hintStyle ?? null,
             chip: of('t-paragraph').querySelector('.page-link-chip')?.textContent.includes('Target') ?? false,
             sup: of('t-paragraph').querySelector('sup')?.textContent ?? null,
             sub: of('t-paragraph').querySelector('sub')?.textContent ?? null,
             diagram: !!of('t-diagram').querySelector('.lv-visual-svg')?.shadowRoot?.querySelector('svg g'),
             chart: !!of('t-chart').querySelector('.lv-chart-host svg path'),
             table: of('t-table').querySelectorAll('td, th').length,
             image: of('t-image').querySelector('img')?.getAttribute('src')?.startsWith('data:image/png') ?? false,
             checked: of('t-check').querySelector('input[type="checkbox"]')?.checked ?? null,
           };
           return state.highlighted && state.diagram && state.chart ? state : false;`,
        ),
      { timeout: 60000, what: 'every block to be drawn' },
    );
    assert.deepEqual(drawn, {
      highlighted: true,
      hint: 'warning',
      chip: true,
      sup: '2',
      sub: '2',
      diagram: true,
      chart: true,
      table: 4,
      image: true,
      checked: true,
    });
  });

  test('draws every block in its text and background colour', async () => {
    await (await app.waitForElement(`.tree-row[data-id="${COLOURED}"]`)).click();
    await app.waitForElement('.bn-block[data-id="c-plain"]', { timeout: 30000 });
    // The colour a reader sees: that of the element holding the block's text, and the first background that is
    // not transparent between it and the block.
    const drawn = await app.execute(
      `const seen = (id) => {
         const block = document.querySelector('.bn-block[data-id="' + id + '"]');
         const content = block.querySelector('.bn-block-content');
         const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT, (node) => node.textContent.trim() ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP);
         const text = walker.nextNode()?.parentElement ?? content;
         let background = 'none';
         for (let element = text; element && element !== block.parentElement; element = element.parentElement) {
           const value = getComputedStyle(element).backgroundColor;
           if (value !== 'rgba(0, 0, 0, 0)' && value !== 'transparent') { background = value; break; }
         }
         return { color: getComputedStyle(text).color, background };
       };
       return Object.fromEntries([...document.querySelectorAll('.bn-editor .bn-block[data-id^="c-"]')].map((block) => [block.dataset.id, seen(block.dataset.id)]));`,
    );
    const { color: red, background: blue } = drawn['c-paragraph'];
    assert.notEqual(red, drawn['c-plain'].color, 'a red paragraph is drawn in another colour than a plain one');
    assert.notEqual(blue, drawn['c-plain'].background, 'a blue paragraph has a background of its own');
    const textTypes = ['c-heading', 'c-quote', 'c-bullet', 'c-numbered', 'c-check', 'c-toggle'];
    assert.deepEqual(
      Object.fromEntries([...textTypes.map((id) => [id, drawn[id]]), ['c-table', drawn['c-table'].color], ['c-file', drawn['c-file'].background], ['c-image', drawn['c-image'].background]]),
      Object.fromEntries([...textTypes.map((id) => [id, { color: red, background: blue }]), ['c-table', red], ['c-file', blue], ['c-image', blue]]),
    );
  });
});
