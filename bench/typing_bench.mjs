// Typing into long pages in the real app: opens a workspace with two pages of 2,000 blocks each, a plain one
// and one that also holds 40 code blocks with line numbers on, 10 diagrams and 10 charts. For each page it
// puts the cursor in the middle and types, one key per WebDriver call, measuring in the page the editor's work
// for each key: from the key press until the task after its input event has run and the page's layout is up
// to date. (Animation frames are not used: under a virtual X server the web view draws them only now and
// then.) For the second page it also reports the time from the click that opens it to every diagram and chart
// drawn. Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/typing_bench.mjs [keystrokes [blocks]]
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startApp, waitFor } from '../tests/e2e/harness.mjs';

const BLOCKS = Number(process.argv[3] ?? 2000);
const KEYSTROKES = Number(process.argv[2] ?? 200);
const FRAME_BUDGET_MS = 16;
const CODE_BLOCKS = 40;
const DIAGRAMS = 10;
const CHARTS = 10;
const PLAIN_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f';
const MIXED_PAGE = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e30';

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

function plainPage() {
  return Array.from({ length: BLOCKS }, (_, i) => textBlock(PLAIN_PAGE, i));
}

// The same page with code blocks, diagrams and charts spread evenly through it, away from its middle block.
function mixedPage() {
  const blocks = [];
  const codeEvery = Math.floor(BLOCKS / CODE_BLOCKS);
  const drawingEvery = Math.floor(BLOCKS / DIAGRAMS);
  for (let i = 0; i < BLOCKS; i++) {
    const id = blockId(MIXED_PAGE, i);
    if (i % codeEvery === Math.floor(codeEvery / 2) - 3) {
      blocks.push({ id, type: 'codeBlock', props: { language: 'python' }, content: text(CODE), children: [] });
    } else if (i % drawingEvery === 7) {
      blocks.push({ id, type: 'diagram', props: { source: diagramSource(i / drawingEvery) }, children: [] });
    } else if (i % drawingEvery === drawingEvery - 7) {
      blocks.push({ id, type: 'chart', props: { spec: chartSpec(Math.floor(i / drawingEvery)) }, children: [] });
    } else {
      blocks.push(textBlock(MIXED_PAGE, i));
    }
  }
  return blocks;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

// Opens a page by its tree row and answers the milliseconds from the click until `ready` (a script
// expression) holds in the page, polled there so that WebDriver's round trips do not count.
async function openAndTime(app, pageId, ready) {
  await app.execute(
    `window.__opened = null;
     document.addEventListener('click', () => {
       const start = performance.now();
       const poll = setInterval(() => {
         if (${ready}) {
           clearInterval(poll);
           window.__opened = performance.now() - start;
         }
       }, 5);
     }, { capture: true, once: true });`,
  );
  await (await app.waitForElement(`.tree-row[data-id="${pageId}"]`)).click();
  return waitFor(() => app.execute('return window.__opened'), { timeout: 600000, interval: 500, what: 'the page to be drawn' });
}

async function typeInto(app, workspace, pageId, blocks) {
  const target = blocks[BLOCKS / 2];
  if (target.type === 'diagram' || target.type === 'chart' || target.type === 'codeBlock') throw new Error('the middle block must hold text');
  // The caret goes to the end of the middle block, and each key press is timed to the settled layout.
  await app.execute(
    `const block = document.querySelector('[data-id="' + arguments[0] + '"] .bn-inline-content');
     const range = document.createRange();
     range.selectNodeContents(block);
     range.collapse(false);
     const selection = window.getSelection();
     selection.removeAllRanges();
     selection.addRange(range);
     block.closest('[contenteditable="true"]').focus();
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
    [target.id],
  );
  const editable = await app.find('.bn-editor');
  // Lower-case letters and spaces only, which every keyboard layout of the driver types as they are.
  const typed = 'typing speed ';
  const started = Date.now();
  for (let i = 0; i < KEYSTROKES; i++) await editable.type(typed[i % typed.length]);
  const wall = Date.now() - started;
  const samples = await waitFor(
    async () => {
      const found = await app.execute('return window.__typing');
      return found.length >= KEYSTROKES ? found : false;
    },
    { what: 'every key press to be timed' },
  );

  // The edit reached the page file, so the keys went into the editor and not elsewhere.
  const expected = `${target.content[0].text}typing`;
  await waitFor(
    async () => (await readFile(join(workspace, 'pages', `${pageId}.json`), 'utf8')).includes(expected),
    { timeout: 20000, what: 'the typed text to be saved' },
  );

  const sorted = [...samples].sort((a, b) => a - b);
  return {
    wall: wall / KEYSTROKES,
    median: percentile(sorted, 50),
    p95: percentile(sorted, 95),
    mean: samples.reduce((sum, value) => sum + value, 0) / samples.length,
  };
}

function report(title, figures) {
  console.log(`${title}, ${KEYSTROKES} keystrokes (${figures.wall.toFixed(1)} ms per WebDriver call)`);
  console.log(
    `  key press to settled layout: median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms, mean ${figures.mean.toFixed(1)} ms`,
  );
  console.log(
    `  median is ${(figures.median / FRAME_BUDGET_MS).toFixed(2)}x and p95 ${(figures.p95 / FRAME_BUDGET_MS).toFixed(2)}x of the ${FRAME_BUDGET_MS} ms frame`,
  );
}

async function main() {
  const workspace = await mkdtemp(join(tmpdir(), 'quorvel-typing-'));
  await mkdir(join(workspace, 'pages'));
  const plain = plainPage();
  const mixed = mixedPage();
  await writeFile(
    join(workspace, 'manifest.json'),
    JSON.stringify(
      {
        version: 1,
        pages: [
          { id: PLAIN_PAGE, title: 'Long page', kind: 'page', children: [] },
          { id: MIXED_PAGE, title: 'Long page with code and drawings', kind: 'page', children: [] },
        ],
      },
      null,
      2,
    ),
  );
  await writeFile(join(workspace, 'pages', `${PLAIN_PAGE}.json`), JSON.stringify(plain));
  await writeFile(join(workspace, 'pages', `${MIXED_PAGE}.json`), JSON.stringify(mixed));
  const codeIds = mixed.filter((block) => block.type === 'codeBlock').map((block) => block.id);

  const app = await startApp();
  try {
    await app.waitForElement('.welcome');
    // Every code block of the mixed page shows line numbers, as the page remembers them.
    await app.execute(`localStorage.setItem(arguments[0], JSON.stringify(arguments[1]))`, [`lv2:lnums:${MIXED_PAGE}`, codeIds]);
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');

    const plainOpened = await openAndTime(app, PLAIN_PAGE, `document.querySelectorAll('.bn-block-outer').length >= ${BLOCKS}`);
    const plainFigures = await typeInto(app, workspace, PLAIN_PAGE, plain);

    const drawn = `document.querySelectorAll('.bn-block-outer').length >= ${BLOCKS}
      && [...document.querySelectorAll('.lv-visual[data-visual="diagram"]')].filter((v) => v.querySelector('.lv-visual-svg svg g')).length >= ${DIAGRAMS}
      && [...document.querySelectorAll('.lv-chart-host')].filter((h) => h.querySelector('svg path')).length >= ${CHARTS}`;
    const mixedOpened = await openAndTime(app, MIXED_PAGE, drawn);
    const mixedFigures = await typeInto(app, workspace, MIXED_PAGE, mixed);

    console.log(`plain page of ${BLOCKS} blocks: opened and laid out ${plainOpened.toFixed(0)} ms after the click`);
    report(`typing into the plain page`, plainFigures);
    console.log(
      `page of ${BLOCKS} blocks with ${CODE_BLOCKS} code blocks (line numbers on), ${DIAGRAMS} diagrams and ${CHARTS} charts:` +
        ` every diagram and chart drawn ${mixedOpened.toFixed(0)} ms after the click`,
    );
    report(`typing into the page with code and drawings`, mixedFigures);
  } finally {
    await app.quit();
    await rm(workspace, { recursive: true, force: true });
  }
}

await main();
