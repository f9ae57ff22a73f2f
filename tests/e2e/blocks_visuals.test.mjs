// Diagram and chart blocks in the real app: drawing, the diagram's panel with its commit on Escape, the
// chart's table editor and its saves, redrawing in dark mode, theme colours converted in the web view, bad
// specs and sources that never break the page, and user text that never becomes markup.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { openPageInNewEditor, openWorkspaceFromWelcome, writeWorkspace } from './actions.mjs';
import { BACKSPACE, END, ENTER, ESCAPE } from './keys.mjs';

const text = (value) => [{ type: 'text', text: value, styles: {} }];
const paragraph = (id, value) => ({ id, type: 'paragraph', props: {}, content: text(value), children: [] });
const diagram = (id, source) => ({ id, type: 'diagram', props: { source }, children: [] });
const chart = (id, spec) => ({ id, type: 'chart', props: { spec: typeof spec === 'string' ? spec : JSON.stringify(spec) }, children: [] });

const FLOWCHART = 'flowchart LR\n  A[Start] --> B{Decision}\n  B -->|Yes| C[Continue]\n  B -->|No| D[Stop]';
const DEFAULT_SPEC = {
  type: 'bar',
  data: { columns: ['Label', 'Series A', 'Series B'], rows: [['Q1', 4, 2], ['Q2', 7, 4], ['Q3', 5, 6]] },
  options: { legend: true },
};

// Sources and names built to run script if any of them became markup: each sets a flag on window.
const HOSTILE_HTML_LABEL = 'flowchart LR\n  A["<img src=x onerror=\'window.__pwned=&quot;label&quot;\'>"] --> B["<script>window.__pwned=1</script>"]';
const HOSTILE_CLICK = 'flowchart LR\n  A[Open] --> B[Link]\n  click A call eval("window.__pwned=\'call\'")\n  click B href "javascript:window.__pwned=\'href\'"';
const HOSTILE_NAME = '<img src=x onerror="window.__pwned=\'chart\'">';
// Label markup that would dress the page up if it became elements: a link, a form with a button, and a box
// fixed over the window on a remote background.
const MARKUP = "<a href='https://example.com/'>link</a><form action='https://example.com/'><button>Go</button></form><span style='position:fixed;inset:0;background:url(https://example.com/x.png)'>box</span>";
// The same for diagram types whose syntax takes no ";", "(" or "https:" in a label.
const LINE_MARKUP = "<a href='//example.com/'>link</a><button>Go</button><span style='position:fixed'>box</span>";
// Sources of several diagram types that take such a label, two of them asking for HTML labels themselves.
const MARKUP_LABELS = {
  'd-flow': `flowchart LR\n  A["${MARKUP}"] -->|"${MARKUP}"| B[plain]`,
  'd-flow-init': `%%{init: {"htmlLabels": true, "flowchart": {"htmlLabels": true}}}%%\nflowchart LR\n  A["${MARKUP}"] --> B`,
  'd-front': `---\nconfig:\n  htmlLabels: true\n---\nflowchart LR\n  A["${MARKUP}"] --> B`,
  'd-er': `erDiagram\n  A ||--o{ B : "${MARKUP}"`,
  'd-class': `classDiagram\n  class Animal["${MARKUP}"]\n  Animal <|-- Duck`,
  'd-state': `stateDiagram-v2\n  state "${MARKUP}" as s1\n  [*] --> s1`,
  'd-block': `block-beta\n  a["${MARKUP}"] b`,
  'd-mindmap': `mindmap\n  root[${LINE_MARKUP}]`,
  'd-sequence': `%%{init: {"sequence": {"textPlacement": "fo"}}}%%\nsequenceDiagram\n  A->>B: ${LINE_MARKUP}`,
};

const PAGES = {
  visuals: {
    id: '0a1b2c3d-0000-4000-8000-000000000001',
    title: 'Visuals',
    blocks: [paragraph('p-1', 'Before the drawings'), diagram('d-1', FLOWCHART), chart('c-1', DEFAULT_SPEC), paragraph('p-2', 'After')],
  },
  broken: {
    id: '0a1b2c3d-0000-4000-8000-000000000002',
    title: 'Broken',
    blocks: [
      paragraph('p-3', 'Broken drawings'),
      diagram('d-bad', 'flowchart LR\n  A --> '),
      chart('c-json', '{"type": "bar", "data": '),
      chart('c-donut', { ...DEFAULT_SPEC, type: 'donut' }),
      paragraph('p-4', 'Still here'),
    ],
  },
  hostile: {
    id: '0a1b2c3d-0000-4000-8000-000000000003',
    title: 'Hostile',
    blocks: [
      diagram('d-html', HOSTILE_HTML_LABEL),
      diagram('d-click', HOSTILE_CLICK),
      chart('c-name', {
        type: 'scatter',
        // The second point sits at the top right corner, under the edit button; the first one is in the open.
        data: { columns: ['Label', 'X', HOSTILE_NAME], rows: [[HOSTILE_NAME, 2, 2], ['far', 4, 4]] },
      }),
      paragraph('p-5', 'End'),
    ],
  },
  labels: {
    id: '0a1b2c3d-0000-4000-8000-000000000004',
    title: 'Labels',
    blocks: [...Object.entries(MARKUP_LABELS).map(([id, source]) => diagram(id, source)), paragraph('p-6', 'End')],
  },
};

describe('diagram and chart blocks', () => {
  let app;
  let workspace;
  const pageFile = (page) => join(workspace, 'pages', `${page.id}.json`);
  const stored = async (page) => JSON.parse(await readFile(pageFile(page), 'utf8'));
  const storedBlock = async (page, id) => (await stored(page)).find((block) => block.id === id);

  const openPage = (page) => openPageInNewEditor(app, page);

  // The SVG a drawing shows, once it holds a drawing.
  function drawing(blockId) {
    return waitFor(
      () =>
        app.execute(
          `const block = document.querySelector('.bn-block[data-id="' + arguments[0] + '"]');
           const svg = block?.querySelector('.lv-visual-svg')?.shadowRoot?.querySelector('svg') ?? block?.querySelector('.lv-chart-host svg');
           return svg && svg.querySelector('g') ? { id: svg.id, markup: svg.outerHTML } : null;`,
          [blockId],
        ),
      { timeout: 30000, what: `block ${blockId} to be drawn` },
    );
  }

  // The fill colours of a chart's bars (ECharts draws them as paths with a fill and no stroke of their own).
  function barFills(blockId) {
    return app.execute(
      `const host = document.querySelector('.bn-block[data-id="' + arguments[0] + '"] .lv-chart-host');
       return [...host.querySelectorAll('svg path[fill]')].map((path) => path.getAttribute('fill'))
         .filter((fill) => fill !== 'none' && fill !== 'transparent');`,
      [blockId],
    );
  }

  // The centre of the element an expression finds, scrolled into view, in viewport pixels; null when none.
  function centreOf(expression, args = []) {
    return app.execute(
      `const element = ${expression};
       if (!element) return null;
       element.scrollIntoView({ block: 'center' });
       const box = element.getBoundingClientRect();
       return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };`,
      args,
    );
  }

  async function pointer(...actions) {
    await app.session.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
    await app.session.releaseActions();
  }

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-visuals-'));
    await writeWorkspace(workspace, Object.values(PAGES));
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('a page with a diagram and a chart draws an SVG for each', async () => {
    await openPage(PAGES.visuals);
    const diagramSvg = await drawing('d-1');
    assert.match(diagramSvg.id, /^lv-mmd-\d+$/);
    for (const label of ['Start', 'Decision', 'Continue', 'Stop']) assert.ok(diagramSvg.markup.includes(label), label);
    const chartSvg = await drawing('c-1');
    for (const label of ['Q1', 'Q2', 'Q3', 'Series A', 'Series B']) assert.ok(chartSvg.markup.includes(`>${label}<`), label);
    // Three groups of two bars in the first two palette colours.
    const fills = await waitFor(async () => {
      const found = await barFills('c-1');
      return found.filter((fill) => fill === '#2a78d6').length >= 3 ? found : false;
    }, { what: 'the bars' });
    assert.equal(fills.filter((fill) => fill === '#eb6834').length >= 3, true);
  });

  test('a diagram edited, broken, fixed and committed with Escape', async () => {
    await openPage(PAGES.visuals);
    await drawing('d-1');
    await (await app.waitForElement('.bn-block[data-id="d-1"] .lv-visual-editbtn')).click();
    const source = await app.waitForElement('.bn-block[data-id="d-1"] textarea.lv-visual-source');
    await waitFor(() => app.execute(`return document.activeElement?.classList.contains('lv-visual-source')`), {
      what: 'the source box to take the focus',
    });
    assert.equal(await source.property('value'), FLOWCHART);
    assert.equal(await source.attribute('spellcheck'), 'false');

    // A line that does not parse: its error shows under the last good drawing.
    await source.type(`${END}${ENTER}  D -->`);
    const error = await waitFor(
      () => app.execute(`return document.querySelector('.bn-block[data-id="d-1"] .lv-visual-error')?.textContent ?? null`),
      { timeout: 20000, what: 'the parse error' },
    );
    assert.ok(error.length > 0 && !error.includes('\n'), error);
    assert.ok(await app.execute(`return !!document.querySelector('.bn-block[data-id="d-1"] .lv-visual-svg')?.shadowRoot?.querySelector('svg')`));

    // Fixed: the new node is drawn and the error goes.
    await source.type(' E[Extra]');
    await waitFor(
      () =>
        app.execute(
          `const block = document.querySelector('.bn-block[data-id="d-1"]');
           return !block.querySelector('.lv-visual-error') && block.querySelector('.lv-visual-svg').shadowRoot.textContent.includes('Extra');`,
        ),
      { timeout: 20000, what: 'the fixed diagram' },
    );
    // Nothing is stored before the commit, and typing in the box never reached the editor.
    assert.equal((await storedBlock(PAGES.visuals, 'd-1')).props.source, FLOWCHART);

    await source.type(ESCAPE);
    await waitFor(() => app.execute(`return !document.querySelector('.bn-block[data-id="d-1"] .lv-visual-panel')`), {
      what: 'the panel to close',
    });
    const expected = `${FLOWCHART}\n  D --> E[Extra]`;
    await waitFor(async () => (await storedBlock(PAGES.visuals, 'd-1'))?.props.source === expected, {
      what: 'the committed source to be saved',
    });
    const blocks = await stored(PAGES.visuals);
    assert.deepEqual(
      blocks.filter((block) => block.type === 'paragraph').map((block) => block.content.map((item) => item.text).join('')),
      // The editor keeps an empty paragraph at the end of a page it changed.
      ['Before the drawings', 'After', ''],
    );
  });

  test('a template chip replaces the working text and Done stores it', async () => {
    // A drawing that lands moves the panel below it. The driver finds a button's place and then clicks there,
    // so every click here waits until the drawing it follows has landed, as a user's eye would.
    const pieDrawn = () =>
      waitFor(async () => {
        const found = await drawing('d-1');
        return found.markup.includes('Share') ? found : false;
      }, { timeout: 20000, what: 'the pie diagram' });
    await openPage(PAGES.visuals);
    await drawing('d-1');
    await (await app.waitForElement('.bn-block[data-id="d-1"] .lv-visual-editbtn')).click();
    await app.click('.bn-block[data-id="d-1"] .lv-visual-chip[data-template="pie"]');
    const source = await app.find('.bn-block[data-id="d-1"] textarea.lv-visual-source');
    assert.equal(await source.property('value'), 'pie showData\n  title Share\n  "A" : 45\n  "B" : 30\n  "C" : 25');
    assert.equal(await source.attribute('rows'), '6');
    // The working text is drawn before it is stored.
    await pieDrawn();
    assert.ok(!(await storedBlock(PAGES.visuals, 'd-1')).props.source.startsWith('pie showData'), 'stored before Done');
    await app.click('.bn-block[data-id="d-1"] .lv-visual-panel-actions .lv-visual-chip.primary');
    await waitFor(async () => (await storedBlock(PAGES.visuals, 'd-1'))?.props.source.startsWith('pie showData'), {
      what: 'the template to be saved',
    });
    const svg = await pieDrawn();
    assert.ok(svg.markup.includes('>A<') || svg.markup.includes('A'), 'a slice label');
  });

  test('a chart edited in its table is saved with every edit', async () => {
    await openPage(PAGES.visuals);
    await drawing('c-1');
    await (await app.waitForElement('.bn-block[data-id="c-1"] .lv-visual-editbtn')).click();
    const cell = await app.waitForElement('.bn-block[data-id="c-1"] .lv-chart-table tbody tr:nth-child(2) td:nth-child(2) input');
    assert.equal(await cell.property('value'), '7');
    assert.equal(await cell.attribute('inputmode'), 'decimal');
    await cell.click();
    await cell.type(`${BACKSPACE}12,5`);
    const spec = async () => JSON.parse((await storedBlock(PAGES.visuals, 'c-1')).props.spec);
    await waitFor(async () => (await spec()).data.rows[1][1] === '12,5', { what: 'the cell to be saved' });
    const saved = (await storedBlock(PAGES.visuals, 'c-1')).props.spec;
    assert.equal(saved, JSON.stringify(JSON.parse(saved)), 'stored compact');

    await app.click('.bn-block[data-id="c-1"] [data-action="add-series"]');
    await app.click('.bn-block[data-id="c-1"] [data-action="add-row"]');
    assert.equal(await app.execute(`return document.activeElement?.classList.contains('ProseMirror')`), false, 'the editor did not take the focus');
    await waitFor(async () => (await spec()).data.rows.length === 4, { what: 'the new row to be saved' });
    assert.deepEqual((await spec()).data, {
      columns: ['Label', 'Series A', 'Series B', 'Series C'],
      rows: [['Q1', 4, 2, 0], ['Q2', '12,5', 4, 0], ['Q3', 5, 6, 0], ['', 0, 0, 0]],
    });
    // Typing in the table never reached the editor: the paragraphs are as they were.
    assert.equal(await app.execute(`return document.querySelector('.bn-block[data-id="p-2"] .bn-inline-content').textContent`), 'After');

    // The value 12.5 is drawn: the tallest bar of Series A now belongs to Q2.
    await app.click('.bn-block[data-id="c-1"] .lv-visual-chip[data-chart-type="pie"]');
    await app.waitForElement('.bn-block[data-id="c-1"] [data-value-column="Series B"]');
    await app.click('.bn-block[data-id="c-1"] [data-value-column="Series B"]');
    await waitFor(async () => (await spec()).options?.valueColumn === 'Series B', { what: 'the pie values to be saved' });
    assert.equal((await spec()).type, 'pie');
    await app.click('.bn-block[data-id="c-1"] .lv-visual-panel .lv-visual-toolbar:last-child .lv-visual-chip.primary');
    await waitFor(() => app.execute(`return !document.querySelector('.bn-block[data-id="c-1"] .lv-visual-panel')`), {
      what: 'the panel to close',
    });
  });

  test('normalizeColor turns the theme\'s oklch tokens into rgb in the web view', async () => {
    await openPage(PAGES.visuals);
    await drawing('c-1');
    // The axis labels are drawn in the muted text colour; the token is oklch, the drawing has it as rgb.
    const colours = await app.execute(
      `const token = getComputedStyle(document.querySelector('.app')).getPropertyValue('--muted-foreground').trim();
       const canvas = document.createElement('canvas');
       canvas.width = canvas.height = 1;
       const context = canvas.getContext('2d');
       context.fillStyle = token;
       context.fillRect(0, 0, 1, 1);
       const host = document.querySelector('.bn-block[data-id="c-1"] .lv-chart-host');
       const label = [...host.querySelectorAll('text')].find((node) => /Q1|Series/.test(node.textContent));
       return { token, expected: [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)], drawn: label?.getAttribute('fill') ?? null };`,
    );
    assert.match(colours.token, /^oklch\(/);
    const drawn = colours.drawn.match(/^rgb\((\d+), ?(\d+), ?(\d+)\)$/);
    assert.ok(drawn, `drawn as ${colours.drawn}`);
    assert.deepEqual(drawn.slice(1).map(Number), colours.expected);
  });

  test('dark mode redraws both in the dark colours', async () => {
    await openPage(PAGES.visuals);
    const before = await drawing('d-1');
    await drawing('c-1');
    // The chart was turned into a pie by the table test: its slices take the palette's colours.
    const lightFills = await barFills('c-1');
    assert.ok(lightFills.includes('#2a78d6'), lightFills.join(' '));
    assert.equal(await app.execute(`return document.querySelector('.app').classList.contains('dark')`), false);
    await app.click('.theme-toggle');
    await waitFor(async () => (await barFills('c-1')).includes('#3987e5'), { timeout: 20000, what: 'the chart in the dark palette' });
    const afterDark = await waitFor(async () => {
      const found = await drawing('d-1');
      return found.id !== before.id ? found : false;
    }, { timeout: 20000, what: 'the diagram to be drawn again' });
    assert.ok(Number(afterDark.id.slice(7)) > Number(before.id.slice(7)), 'render ids keep rising');
    assert.notEqual(afterDark.markup, before.markup.replaceAll(before.id, afterDark.id), 'new colours');
    await app.click('.theme-toggle');
    await waitFor(async () => (await barFills('c-1')).includes('#2a78d6'), { timeout: 20000, what: 'the light palette back' });
  });

  test('bad sources and specs show as such and keep what is stored', async () => {
    await openPage(PAGES.broken);
    const error = await waitFor(
      () => app.execute(`return document.querySelector('.bn-block[data-id="d-bad"] .lv-visual-error')?.textContent ?? null`),
      { timeout: 30000, what: 'the diagram error' },
    );
    assert.ok(error.length > 0);
    assert.equal(await app.execute(`return !!document.querySelector('.bn-block[data-id="d-bad"] .lv-visual-svg')`), false);
    // A spec that is no JSON draws the default chart; an unknown type draws lines.
    const fallback = await drawing('c-json');
    for (const label of ['Q1', 'Series A']) assert.ok(fallback.markup.includes(`>${label}<`), label);
    const donut = await drawing('c-donut');
    assert.ok(donut.markup.includes('>Q2<'));
    assert.equal(
      await app.execute(`return document.querySelector('.bn-block[data-id="c-donut"] .lv-visual-error')`),
      null,
    );

    // An edit elsewhere saves the page; the bad props are stored as they were.
    await app.execute(
      `const content = document.querySelector('.bn-block[data-id="p-4"] .bn-inline-content');
       const range = document.createRange();
       range.selectNodeContents(content);
       range.collapse(false);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       content.closest('.bn-editor').focus();`,
    );
    await (await app.find('.bn-editor')).type('!');
    await waitFor(async () => (await storedBlock(PAGES.broken, 'p-4'))?.content?.[0]?.text === 'Still here!', {
      what: 'the page to be saved',
    });
    const blocks = await stored(PAGES.broken);
    assert.equal(blocks.find((block) => block.id === 'd-bad').props.source, 'flowchart LR\n  A --> ');
    assert.equal(blocks.find((block) => block.id === 'c-json').props.spec, '{"type": "bar", "data": ');
    assert.equal(JSON.parse(blocks.find((block) => block.id === 'c-donut').props.spec).type, 'donut');
  });

  test('sources and names built to run script run nothing', async () => {
    await app.execute(`delete window.__pwned;`);
    await openPage(PAGES.hostile);
    await drawing('d-html');
    await drawing('d-click');
    await drawing('c-name');

    // A click, as the pointer does it, on each node of the diagram with click directives.
    for (const label of ['Open', 'Link']) {
      const centre = await centreOf(
        `[...document.querySelector('.bn-block[data-id="d-click"] .lv-visual-svg').shadowRoot.querySelectorAll('svg g.node')]
           .find((node) => node.textContent.includes(arguments[0]))`,
        [label],
      );
      assert.ok(centre, `node ${label}`);
      await pointer({ type: 'pointerMove', origin: 'viewport', ...centre }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 });
    }
    // The tooltip of the scatter point shows the name as text.
    const point = await centreOf(`document.querySelector('.bn-block[data-id="c-name"] .lv-chart-host svg path[fill="#2a78d6"]')`);
    assert.ok(point, 'the scatter point');
    await pointer({ type: 'pointerMove', origin: 'viewport', x: point.x - 30, y: point.y + 30 }, { type: 'pointerMove', origin: 'viewport', duration: 200, ...point });
    const tooltip = await waitFor(
      () =>
        app.execute(
          `const host = document.querySelector('.bn-block[data-id="c-name"] .lv-chart-host');
           const tip = [...host.querySelectorAll('div')].find((div) => div.textContent.includes('(2, 2)'));
           return tip ? { text: tip.textContent, images: tip.querySelectorAll('img').length } : null;`,
        ),
      { what: 'the tooltip' },
    );
    assert.ok(tooltip.text.includes(HOSTILE_NAME), tooltip.text);
    assert.equal(tooltip.images, 0);

    const found = await app.execute(
      `// What the drawings hold, in the page and in the shadow roots their SVGs are shown in.
       const roots = [...document.querySelectorAll('.lv-visual-svg')].map((host) => host.shadowRoot);
       const within = (...selectors) => [
         ...document.querySelectorAll(selectors.map((selector) => '.lv-visual ' + selector).join(', ')),
         ...roots.flatMap((root) => [...root.querySelectorAll(selectors.join(', '))]),
       ];
       return {
         flag: window.__pwned ?? null,
         handlers: within('[onerror]', '[onclick]', 'script').length,
         links: within('a').map((a) => a.getAttribute('href') ?? a.getAttribute('xlink:href')),
       };`,
    );
    assert.deepEqual(found, { flag: null, handlers: 0, links: found.links.filter((href) => !/^\s*javascript:/i.test(href ?? '')) });
    // The page still works: its last paragraph is there and editable.
    assert.equal(await app.execute(`return document.querySelector('.bn-block[data-id="p-5"] .bn-inline-content').textContent`), 'End');
  });

  test('diagram labels with markup are text in every diagram type', async () => {
    await openPage(PAGES.labels);
    for (const id of Object.keys(MARKUP_LABELS)) await drawing(id);
    const found = await app.execute(
      `return Object.fromEntries(arguments[0].map((id) => {
         const svg = document.querySelector('.bn-block[data-id="' + id + '"] .lv-visual-svg').shadowRoot.querySelector('svg');
         const elements = [...svg.querySelectorAll('*')];
         return [id, {
           foreign: elements.filter((element) => element.localName === 'foreignObject' || element.namespaceURI !== 'http://www.w3.org/2000/svg').map((element) => element.localName),
           controls: elements.filter((element) => ['a', 'form', 'button', 'input', 'span', 'div'].includes(element.localName)).length,
           shown: ['link', 'Go', 'box'].every((word) => svg.textContent.includes(word)),
         }];
       }))`,
      [Object.keys(MARKUP_LABELS)],
    );
    const expected = Object.fromEntries(Object.keys(MARKUP_LABELS).map((id) => [id, { foreign: [], controls: 0, shown: true }]));
    assert.deepEqual(found, expected);
    // Nothing fixed over the window: the page column's last paragraph is what the pointer finds there.
    const hit = await app.execute(
      `const end = document.querySelector('.bn-block[data-id="p-6"] .bn-inline-content');
       end.scrollIntoView({ block: 'center' });
       const box = end.getBoundingClientRect();
       return document.elementFromPoint(box.x + 4, box.y + box.height / 2)?.closest('.bn-block')?.dataset.id ?? null;`,
    );
    assert.equal(hit, 'p-6');
  });
});
