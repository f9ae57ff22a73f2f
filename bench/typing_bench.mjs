// Long pages in the real app, against floors measured in the same run. A workspace holds a plain page of
// 2,000 text blocks and the same page with 40 code blocks (line numbers on), 10 diagrams and 10 charts; a
// second one, opened by a second app, plain pages of 20,000 and 80,000 blocks. Figures:
//   1. typing on the page with drawings, against the plain page;
//   2. typing on the plain page, against the editor package alone (bench/bare_editor.mjs) on the same blocks
//      in WebKitGTK's MiniBrowser;
//   3. opening the page with drawings: until what is on screen is drawn, until a drawing scrolled to is
//      drawn, until every drawing is drawn, and the longest pause meanwhile;
//   4. the 20,000-block page: until it shows, until all of it is in the editor (a long page goes in a piece at
//      a time), the longest pause from its showing until 5 s after that, typing and moving the caret against the
//      plain page;
//   5. the 80,000-block page: until the window answers again, until all of it is in, and the web process's memory.
// Typing is one key per WebDriver call into the middle block, each key timed in the page from the key press
// until the task after its input event has run and the layout is up to date. (Animation frames are not used:
// under a virtual X server the web view draws them only now and then.) Pauses are gaps between the ticks of a
// 10 ms timer in the page. Every figure comes with the load average, since the machine may be shared.
// Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/typing_bench.mjs [keystrokes [blocks]]
// QUORVEL_LARGE lists the sizes of the large pages (default "20000,80000"; empty leaves them out).
// QUORVEL_OPENING_ONLY=1 measures figure 3 alone: no typing, no floor of aim 2, no large pages.
// QUORVEL_ONLY_LARGE=1 measures the large pages only (and the plain page's typing they are set against).
// QUORVEL_TYPING_VARIANTS=1 adds typing on pages with one kind of those blocks each (code blocks with and without
// line numbers, diagrams, charts), each against the plain page, and on the plain page once more at the end, which
// shows how far the run drifted meanwhile.
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';

import { sleep, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { openBareEditor } from './bare_editor.mjs';
import { webProcessMemory } from './processes.mjs';

const BLOCKS = Number(process.argv[3] ?? 2000);
const KEYSTROKES = Number(process.argv[2] ?? 200);
const OPENING_ONLY = process.env.QUORVEL_OPENING_ONLY === '1';
const ONLY_LARGE = process.env.QUORVEL_ONLY_LARGE === '1';
const VARIANTS = process.env.QUORVEL_TYPING_VARIANTS === '1' && !OPENING_ONLY && !ONLY_LARGE;
const [LARGE, HUGE] = OPENING_ONLY ? [] : (process.env.QUORVEL_LARGE ?? '20000,80000').split(',').filter(Boolean).map(Number);
// Lower-case letters and spaces only, which every keyboard layout of the driver types as they are.
const TYPED = 'typing speed ';
// The WebDriver key codes of the arrow keys.
const ARROW_LEFT = '\uE012';
const ARROW_RIGHT = '\uE014';
const CODE_BLOCKS = 40;
const DIAGRAMS = 10;
const CHARTS = 10;
const PLAIN_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f';
const MIXED_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e30';
const LARGE_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e31';
const HUGE_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e32';
// The pages of QUORVEL_TYPING_VARIANTS: the page with drawings with one kind of its blocks only.
const VARIANT_PAGES = [
  { id: '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e33', name: `${CODE_BLOCKS} code blocks, line numbers on`, code: true, lineNumbers: true },
  { id: '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e34', name: `${CODE_BLOCKS} code blocks, line numbers off`, code: true },
  { id: '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e35', name: `${DIAGRAMS} diagrams`, diagrams: true },
  { id: '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e36', name: `${CHARTS} charts`, charts: true },
];
// How long the 80,000-block page may leave the window unanswering before the benchmark gives up.
const ANSWER_LIMIT_MS = 180000;

function text(t) {
  return [{ type: 'text', text: t, styles: {} }];
}

function blockId(page, i) {
  return `${page.slice(-2)}${String(i).padStart(6, '0')}-0000-4000-8000-000000000000`;
}

// A realistic mix: a heading every 20 blocks, list items, and paragraphs of a sentence or two.
function textBlock(page, i) {
  const kind = i % 20 === 0 ? 'heading' : i % 7 === 0 ? 'bulletListItem' : 'paragraph';
  return {
    id: blockId(page, i),
    type: kind,
    props: kind === 'heading' ? { level: 2 } : {},
    content: text(`Block ${i}: the quick brown fox jumps over the lazy dog while the editor keeps up.`),
    children: [],
  };
}

const CODE = [
  'def page_title(blocks):',
  '    """The title of a page: its first heading, trimmed."""',
  '    for block in blocks:',
  '        if block["type"] == "heading":',
  '            return "".join(run["text"] for run in block["content"]).strip()',
  '    return "Untitled"',
].join('\n');

function diagramSource(n) {
  return `flowchart LR\n  A${n}[Draft ${n}] --> B${n}{Review}\n  B${n} -->|Yes| C${n}[Publish]\n  B${n} -->|No| A${n}`;
}

function chartSpec(n) {
  return JSON.stringify({
    type: ['bar', 'line', 'area', 'pie', 'scatter'][n % 5],
    data: { columns: ['Label', 'Series A', 'Series B'], rows: [['Q1', 4 + n, 2], ['Q2', 7, 4 + n], ['Q3', 5, 6]] },
    options: { legend: true },
  });
}

function plainPage(page, count) {
  return Array.from({ length: count }, (_, i) => textBlock(page, i));
}

// The same page with code blocks, diagrams and charts (those asked for) spread evenly through it, away from its
// middle block.
function mixedPage(pageId, { code = false, diagrams = false, charts = false }) {
  const blocks = [];
  const codeEvery = Math.floor(BLOCKS / CODE_BLOCKS);
  const drawingEvery = Math.floor(BLOCKS / DIAGRAMS);
  for (let i = 0; i < BLOCKS; i++) {
    const id = blockId(pageId, i);
    if (code && i % codeEvery === Math.floor(codeEvery / 2) - 3) {
      blocks.push({ id, type: 'codeBlock', props: { language: 'python' }, content: text(CODE), children: [] });
    } else if (diagrams && i % drawingEvery === 7) {
      blocks.push({ id, type: 'diagram', props: { source: diagramSource(i / drawingEvery) }, children: [] });
    } else if (charts && i % drawingEvery === drawingEvery - 7) {
      blocks.push({ id, type: 'chart', props: { spec: chartSpec(Math.floor(i / drawingEvery)) }, children: [] });
    } else {
      blocks.push(textBlock(pageId, i));
    }
  }
  return blocks;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

function load() {
  return `load ${loadavg()[0].toFixed(1)}`;
}

// In-page tests of a drawing being done, as script text.
const DRAWN = `(v) => v.dataset.visual === 'diagram' ? !!v.querySelector('.lv-visual-svg')?.shadowRoot?.querySelector('svg g') : !!v.querySelector('.lv-chart-host svg path')`;
const ON_SCREEN = `(v) => { const r = v.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight; }`;

// Arms a watch of the next click in the page: a 10 ms timer whose longest gaps are kept (overall, and after
// the page showed), and the times from the click until the page shows (its first block is in the editor), until
// all of it is in (its last block), until the drawings on screen are drawn and until every one of `drawings` is drawn.
async function armOpening(app, firstBlock, lastBlock, drawings) {
  await app.execute(
    `const [firstBlock, lastBlock, drawings] = arguments;
     const drawn = ${DRAWN};
     const onScreen = ${ON_SCREEN};
     const watch = { clicked: 0, shown: 0, loaded: 0, onScreen: 0, all: 0, pause: 0, pauseAfterShown: 0, gaps: [] };
     window.__opening = watch;
     document.addEventListener('click', () => {
       watch.clicked = performance.now();
       let last = watch.clicked;
       const tick = setInterval(() => {
         const now = performance.now();
         const gap = now - last;
         last = now;
         watch.pause = Math.max(watch.pause, gap);
         if (watch.shown) {
           watch.pauseAfterShown = Math.max(watch.pauseAfterShown, gap);
           watch.gaps.push([now - watch.clicked, gap]);
         }
         if (!watch.shown) {
           // The page shown before stays until this one is read, so the test names a block of this page.
           if (!document.querySelector('[data-id="' + firstBlock + '"]')) return;
           watch.shown = now - watch.clicked;
         }
         if (!watch.loaded) {
           if (!document.querySelector('[data-id="' + lastBlock + '"]')) return;
           watch.loaded = now - watch.clicked;
         }
         if (drawings === 0) return;
         // The views of drawings mount a moment after the editor's own blocks.
         const visuals = [...document.querySelectorAll('.lv-visual')];
         if (visuals.length < drawings) return;
         if (!watch.onScreen && visuals.filter(onScreen).every(drawn)) watch.onScreen = now - watch.clicked;
         if (!watch.all && visuals.every(drawn)) watch.all = now - watch.clicked;
       }, 10);
       window.__stopOpening = () => clearInterval(tick);
     }, { capture: true, once: true });`,
    [firstBlock, lastBlock, drawings],
  );
}

async function openPage(app, pageId, count, drawings = 0) {
  await armOpening(app, blockId(pageId, 0), blockId(pageId, count - 1), drawings);
  await (await app.waitForElement(`.tree-row[data-id="${pageId}"]`)).click();
}

function opening(app) {
  return app.execute('return window.__opening');
}

// Scrolls the last drawing of the page to the middle of the view; answers the milliseconds until it is drawn.
async function scrollToLastDrawing(app) {
  await app.execute(
    `const drawn = ${DRAWN};
     const visual = [...document.querySelectorAll('.lv-visual')].at(-1);
     window.__scrolled = { wasDrawn: drawn(visual), after: 0 };
     const start = performance.now();
     visual.scrollIntoView({ block: 'center' });
     const poll = setInterval(() => {
       if (!drawn(visual)) return;
       clearInterval(poll);
       window.__scrolled.after = performance.now() - start;
     }, 5);`,
  );
  return waitFor(async () => {
    const scrolled = await app.execute('return window.__scrolled');
    return scrolled.after > 0 || scrolled.wasDrawn ? scrolled : false;
  }, { timeout: 60000, what: 'the drawing scrolled to to be drawn' });
}

// Types KEYSTROKES keys at the end of the block `targetId` and answers the figures of the key presses.
async function typeInto(session, targetId) {
  // The editor puts the caret into the page's first block in an animation frame after it mounts, which under the
  // virtual display may come late: the caret is placed after two frames, and placed again until it stays.
  for (let attempt = 1; ; attempt++) {
    await session.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    await session.execute(
      `const block = document.querySelector('[data-id="' + arguments[0] + '"] .bn-inline-content');
       block.scrollIntoView({ block: 'center' });
       const range = document.createRange();
       range.selectNodeContents(block);
       range.collapse(false);
       block.closest('[contenteditable="true"]').focus();
       const selection = window.getSelection();
       selection.removeAllRanges();
       selection.addRange(range);
       window.__typing = [];
       let start = 0;
       const channel = new MessageChannel();
       channel.port1.onmessage = () => {
         document.body.offsetHeight;
         window.__typing.push(performance.now() - start);
       };
       window.__typingListeners?.();
       const keydown = () => { start = performance.now(); };
       const input = () => channel.port2.postMessage(0);
       document.addEventListener('keydown', keydown, true);
       document.addEventListener('input', input, true);
       window.__typingListeners = () => {
         document.removeEventListener('keydown', keydown, true);
         document.removeEventListener('input', input, true);
       };`,
      [targetId],
    );
    await session.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    const caretIn = await session.execute(`return getSelection().anchorNode?.parentElement?.closest('[data-id]')?.dataset.id`);
    if (caretIn === targetId) break;
    if (attempt === 5) throw new Error(`the caret went to the block ${caretIn} instead of ${targetId}`);
    await sleep(500);
  }
  const editable = await session.find('.bn-editor');
  const typed = TYPED;
  for (let i = 0; i < KEYSTROKES; i++) await editable.type(typed[i % typed.length]);
  const samples = await waitFor(
    async () => {
      const found = await session.execute('return window.__typing');
      return found.length >= KEYSTROKES ? found : false;
    },
    { what: 'every key press to be timed' },
  );
  return keyFigures(samples);
}

function keyFigures(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { median: percentile(sorted, 50), p95: percentile(sorted, 95), load: load() };
}

// Moves the caret left and right KEYSTROKES times where it stands, changing no text: such a key costs what the
// engine does on a change of the selection in an editable, which on WebKitGTK covers the whole editable (the text
// around the caret it hands to the input method is all of the editable's text). Each key is timed from its press
// until the task after it.
async function moveCaret(session) {
  await session.execute(
    `window.__caret = [];
     const keydown = (event) => {
       if (!event.key.startsWith('Arrow')) return;
       const start = performance.now();
       const channel = new MessageChannel();
       channel.port1.onmessage = () => {
         document.body.offsetHeight;
         window.__caret.push(performance.now() - start);
       };
       channel.port2.postMessage(0);
     };
     document.addEventListener('keydown', keydown, true);
     window.__caretListener = () => document.removeEventListener('keydown', keydown, true);`,
  );
  const editable = await session.find('.bn-editor');
  for (let i = 0; i < KEYSTROKES; i++) await editable.type(i % 2 === 0 ? ARROW_LEFT : ARROW_RIGHT);
  const samples = await waitFor(
    async () => {
      const found = await session.execute('return window.__caret');
      return found.length >= KEYSTROKES ? found : false;
    },
    { what: 'every caret move to be timed' },
  );
  await session.execute('window.__caretListener()');
  return keyFigures(samples);
}

// Types into the middle block of a page of the app and checks that the text reached the page's file.
async function typeIntoPage(app, workspace, pageId, blocks) {
  const target = blocks[Math.floor(blocks.length / 2)];
  if (target.type !== 'paragraph' && target.type !== 'heading' && target.type !== 'bulletListItem') throw new Error('the middle block must hold text');
  const figures = await typeInto(app, target.id);
  const expected = `${target.content[0].text}${TYPED.slice(0, Math.min(KEYSTROKES, 6))}`;
  try {
    await waitFor(
      async () => (await readFile(join(workspace, 'pages', `${pageId}.json`), 'utf8')).includes(expected),
      { timeout: 60000, what: 'the typed text to be saved' },
    );
  } catch (error) {
    const shown = await app.execute(
      `return [document.querySelector('[data-id="' + arguments[0] + '"] .bn-inline-content')?.textContent,
               document.activeElement?.className, getSelection().anchorNode?.parentElement?.closest('[data-id]')?.dataset.id]`,
      [target.id],
    );
    throw new Error(`${error.message}; the block shows ${JSON.stringify(shown)}`);
  }
  return figures;
}

function ms(value) {
  return `${value.toFixed(1)} ms`;
}

function typing(figures, floor) {
  const ratios = floor ? ` = ${(figures.median / floor.median).toFixed(2)}x / ${(figures.p95 / floor.p95).toFixed(2)}x` : '';
  return `median ${ms(figures.median)}, p95 ${ms(figures.p95)}${ratios} (${figures.load})`;
}

// The large pages live in a workspace of their own, opened by an app of its own after the first has gone:
// opening a workspace indexes its pages, which must not run beside the typing on the 2,000-block pages.
async function measureLarge(plainTyping, plainCaret, say) {
  const workspace = await mkdtemp(join(tmpdir(), 'quorvel-typing-large-'));
  await mkdir(join(workspace, 'pages'));
  const pages = [];
  const large = LARGE ? plainPage(LARGE_PAGE, LARGE) : null;
  if (large) {
    pages.push({ id: LARGE_PAGE, title: 'Large page', kind: 'page', children: [] });
    await writeFile(join(workspace, 'pages', `${LARGE_PAGE}.json`), JSON.stringify(large));
  }
  if (HUGE) {
    pages.push({ id: HUGE_PAGE, title: 'Huge page', kind: 'page', children: [] });
    await writeFile(join(workspace, 'pages', `${HUGE_PAGE}.json`), JSON.stringify(plainPage(HUGE_PAGE, HUGE)));
  }
  await writeFile(join(workspace, 'manifest.json'), JSON.stringify({ version: 1, pages }, null, 2));
  const app = await startApp();
  try {
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    let largeFigures = null;
    if (large) {
      await openPage(app, LARGE_PAGE, LARGE);
      await waitFor(async () => (await opening(app)).loaded || false, { timeout: 600000, interval: 500, what: 'the large page to be in' });
      await sleep(5000);
      const watch = await opening(app);
      await app.execute('window.__stopOpening()');
      const typed = await typeIntoPage(app, workspace, LARGE_PAGE, large);
      largeFigures = { watch, load: load(), typing: typed, caret: await moveCaret(app) };
    }

    let hugeFigures = null;
    if (HUGE) {
      // Answering: the page shows and the timer then runs a whole second without a gap over 200 ms.
      await openPage(app, HUGE_PAGE, HUGE);
      const clicked = Date.now();
      let peak = 0;
      let answered = null;
      let loaded = 0;
      // The memory is watched until the whole page is in.
      while (Date.now() - clicked < ANSWER_LIMIT_MS && (answered === null || !loaded)) {
        peak = Math.max(peak, await webProcessMemory(app.driver.pid, 'VmRSS'));
        const watch = await Promise.race([opening(app), sleep(1000).then(() => null)]);
        const settled = answered === null && watch?.shown && watch.gaps.length > 0 && watch.gaps.find(([at], index) =>
          watch.gaps.slice(index).every(([, gap]) => gap <= 200) && watch.gaps.at(-1)[0] - at >= 1000);
        if (settled) answered = settled[0];
        loaded = watch?.loaded ?? 0;
        await sleep(500);
      }
      peak = Math.max(peak, await webProcessMemory(app.driver.pid, 'VmRSS'));
      hugeFigures = { answered, loaded, peak, load: load() };
    }

    if (largeFigures) {
      say(`aim 4, page of ${LARGE} blocks (${largeFigures.load}): shown ${largeFigures.watch.shown.toFixed(0)} ms after the click (aim 3000 ms),` +
        ` all in ${largeFigures.watch.loaded.toFixed(0)} ms; longest pause from its showing until 5 s after ${ms(largeFigures.watch.pauseAfterShown)} (aim 200 ms)`);
      say(`  typing / plain page of ${BLOCKS}: ${typing(largeFigures.typing, plainTyping)} (aim 1.5x)`);
      say(`  caret moves, no text changed / plain page: ${typing(largeFigures.caret, plainCaret)}; plain page ${typing(plainCaret)}`);
    }
    if (hugeFigures) {
      say(`aim 5, page of ${HUGE} blocks (${hugeFigures.load}): ` +
        (hugeFigures.answered === null ? `window not answering after ${ANSWER_LIMIT_MS / 1000} s` : `window answering ${hugeFigures.answered.toFixed(0)} ms after the click`) +
        ` (aim 10 s), ${hugeFigures.loaded ? `all in ${hugeFigures.loaded.toFixed(0)} ms` : 'not all in'}; web process at most ${hugeFigures.peak.toFixed(0)} MiB (aim 1536 MiB)`);
    }
  } finally {
    await app.quit();
    await rm(workspace, { recursive: true, force: true });
  }
}

async function main() {
  const workspace = await mkdtemp(join(tmpdir(), 'quorvel-typing-'));
  await mkdir(join(workspace, 'pages'));
  const plain = plainPage(PLAIN_PAGE, BLOCKS);
  const mixed = mixedPage(MIXED_PAGE, { code: true, diagrams: true, charts: true });
  const pages = [
    { id: PLAIN_PAGE, title: 'Long page', kind: 'page', children: [] },
    { id: MIXED_PAGE, title: 'Long page with code and drawings', kind: 'page', children: [] },
  ];
  await writeFile(join(workspace, 'pages', `${PLAIN_PAGE}.json`), JSON.stringify(plain));
  await writeFile(join(workspace, 'pages', `${MIXED_PAGE}.json`), JSON.stringify(mixed));
  const variants = VARIANTS ? VARIANT_PAGES.map((variant) => ({ ...variant, blocks: mixedPage(variant.id, variant) })) : [];
  for (const variant of variants) {
    pages.push({ id: variant.id, title: `Long page with ${variant.name}`, kind: 'page', children: [] });
    await writeFile(join(workspace, 'pages', `${variant.id}.json`), JSON.stringify(variant.blocks));
  }
  await writeFile(join(workspace, 'manifest.json'), JSON.stringify({ version: 1, pages }, null, 2));
  const codeIds = (blocks) => blocks.filter((block) => block.type === 'codeBlock').map((block) => block.id);

  const say = (line) => console.log(line);
  let windowSize;
  let column;
  let plainTyping;
  let plainCaret;
  const app = await startApp();
  try {
    await app.waitForElement('.welcome');
    // Every code block of the mixed page shows line numbers, as the page remembers them.
    const lineNumbers = [[MIXED_PAGE, mixed], ...variants.filter((variant) => variant.lineNumbers).map((variant) => [variant.id, variant.blocks])];
    for (const [pageId, blocks] of lineNumbers) {
      await app.execute(`localStorage.setItem(arguments[0], JSON.stringify(arguments[1]))`, [`lv2:lnums:${pageId}`, codeIds(blocks)]);
    }
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');

    await openPage(app, PLAIN_PAGE, BLOCKS);
    const plainOpened = await waitFor(async () => (await opening(app)).loaded || false, { timeout: 120000, what: 'the plain page to show' });
    await app.execute('window.__stopOpening()');
    windowSize = await app.session.windowRect();
    column = await app.execute(`return document.querySelector('.editor-wrap').getBoundingClientRect().width`);
    if (!OPENING_ONLY) plainTyping = await typeIntoPage(app, workspace, PLAIN_PAGE, plain);
    if (!OPENING_ONLY && LARGE) plainCaret = await moveCaret(app);

    if (ONLY_LARGE) {
      say(`typing, ${KEYSTROKES} keys each, into the middle of the page:`);
      say(`  plain page of ${BLOCKS} blocks (opened in ${plainOpened.toFixed(0)} ms): ${typing(plainTyping)}`);
    } else {
      await openPage(app, MIXED_PAGE, BLOCKS, DIAGRAMS + CHARTS);
      await waitFor(async () => (await opening(app)).onScreen || false, { timeout: 600000, what: 'the drawings on screen' });
      const scrolled = await scrollToLastDrawing(app);
      const mixedOpened = await waitFor(async () => {
        const watch = await opening(app);
        return watch.all ? watch : false;
      }, { timeout: 600000, interval: 500, what: 'every drawing' });
      const openingLoad = load();
      await app.execute('window.__stopOpening()');
      if (!OPENING_ONLY) {
        const mixedTyping = await typeIntoPage(app, workspace, MIXED_PAGE, mixed);
        say(`typing, ${KEYSTROKES} keys each, into the middle of the page:`);
        say(`  plain page of ${BLOCKS} blocks (opened in ${plainOpened.toFixed(0)} ms): ${typing(plainTyping)}`);
        say(`  aim 1, page with ${CODE_BLOCKS} code blocks, ${DIAGRAMS} diagrams, ${CHARTS} charts / plain page: ${typing(mixedTyping, plainTyping)}`);
        for (const variant of variants) {
          const drawings = (variant.diagrams ? DIAGRAMS : 0) + (variant.charts ? CHARTS : 0);
          await openPage(app, variant.id, BLOCKS, drawings);
          await waitFor(async () => {
            const watch = await opening(app);
            return (drawings > 0 ? watch.all : watch.loaded) || false;
          }, { timeout: 600000, interval: 500, what: `the page with ${variant.name}` });
          await app.execute('window.__stopOpening()');
          const figures = await typeIntoPage(app, workspace, variant.id, variant.blocks);
          say(`  page with ${variant.name} only / plain page: ${typing(figures, plainTyping)}`);
        }
        if (VARIANTS) {
          await openPage(app, PLAIN_PAGE, BLOCKS);
          await waitFor(async () => (await opening(app)).loaded || false, { timeout: 120000, what: 'the plain page to show again' });
          await app.execute('window.__stopOpening()');
          say(`  the plain page again / plain page: ${typing(await typeIntoPage(app, workspace, PLAIN_PAGE, plain), plainTyping)}`);
        }
      }
      say(`aim 3, opening the page with drawings (${openingLoad}):`);
      say(`  on screen drawn ${mixedOpened.onScreen.toFixed(0)} ms after the click (aim 1000 ms); every drawing ${mixedOpened.all.toFixed(0)} ms`);
      say(`  longest pause from the click until every drawing is drawn: ${ms(mixedOpened.pause)};` +
        ` after the page showed (${mixedOpened.shown.toFixed(0)} ms): ${ms(mixedOpened.pauseAfterShown)} (aim 100 ms)`);
      say(`  the last drawing scrolled to: ${scrolled.wasDrawn ? 'drawn already' : `drawn ${ms(scrolled.after)} after the scroll`} (aim 300 ms)`);
    }
  } finally {
    await app.quit();
  }
  if (OPENING_ONLY || ONLY_LARGE) {
    await rm(workspace, { recursive: true, force: true });
    if (ONLY_LARGE) await measureLarge(plainTyping, plainCaret, say);
    return;
  }

  // The floor of aim 2 runs after the app is gone, so that the two never share the machine.
  const bare = await openBareEditor(plain, { width: windowSize.width, height: windowSize.height, column });
  try {
    const floor = await typeInto(bare.session, plain[Math.floor(BLOCKS / 2)].id);
    const expected = `${plain[Math.floor(BLOCKS / 2)].content[0].text}${TYPED.slice(0, Math.min(KEYSTROKES, 6))}`;
    const inDocument = await bare.session.execute(
      `return JSON.stringify(window.__editor.document).includes(arguments[0])`,
      [expected],
    );
    if (!inDocument) throw new Error('the keys did not reach the bare editor');
    say(`aim 2, plain page / the bare editor package on the same ${BLOCKS} blocks (${floor.load}): floor ${typing(floor)}`);
    say(`  plain page: ${typing(plainTyping, floor)} (aim 1.2x)`);
  } finally {
    await bare.quit();
    await rm(workspace, { recursive: true, force: true });
  }
  if (LARGE || HUGE) await measureLarge(plainTyping, plainCaret, say);
}

await main();
