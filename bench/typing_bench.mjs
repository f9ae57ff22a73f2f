// Typing into a long page in the real app: opens a workspace whose one page holds 2,000 blocks, puts the
// cursor in the middle of it and types, one key per WebDriver call, measuring in the page the editor's
// work for each key: from the key press until the task after its input event has run and the page's
// layout is up to date. (Animation frames are not used: under a virtual X server the web view draws them
// only now and then.) Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/typing_bench.mjs [keystrokes [blocks]]
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startApp, waitFor } from '../tests/e2e/harness.mjs';

const BLOCKS = Number(process.argv[3] ?? 2000);
const KEYSTROKES = Number(process.argv[2] ?? 200);
const FRAME_BUDGET_MS = 16;
const PAGE_ID = '5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f';

function text(t) {
  return [{ type: 'text', text: t, styles: {} }];
}

// A realistic mix: a heading every 20 blocks, list items, and paragraphs of a sentence or two.
function longPage() {
  const blocks = [];
  for (let i = 0; i < BLOCKS; i++) {
    const id = `b${String(i).padStart(5, '0')}-0000-4000-8000-000000000000`;
    const kind = i % 20 === 0 ? 'heading' : i % 7 === 0 ? 'bulletListItem' : 'paragraph';
    const props = kind === 'heading' ? { level: 2 } : {};
    blocks.push({
      id,
      type: kind,
      props,
      content: text(`Block ${i}: the quick brown fox jumps over the lazy dog while the editor keeps up.`),
      children: [],
    });
  }
  return blocks;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

async function main() {
  const workspace = await mkdtemp(join(tmpdir(), 'quorvel-typing-'));
  await mkdir(join(workspace, 'pages'));
  const blocks = longPage();
  await writeFile(
    join(workspace, 'manifest.json'),
    JSON.stringify({ version: 1, pages: [{ id: PAGE_ID, title: 'Long page', kind: 'page', children: [] }] }, null, 2),
  );
  await writeFile(join(workspace, 'pages', `${PAGE_ID}.json`), JSON.stringify(blocks));

  const app = await startApp();
  try {
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    await (await app.waitForElement(`.tree-row[data-id="${PAGE_ID}"]`)).click();
    const target = blocks[BLOCKS / 2].id;
    await waitFor(() => app.execute(`return document.querySelectorAll('.bn-block-outer').length >= ${BLOCKS}`), {
      timeout: 60000,
      what: 'the long page to render',
    });

    // The caret goes to the end of the middle block, and each key press is timed to the next frame.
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
       document.addEventListener('keydown', () => { start = performance.now(); }, true);
       document.addEventListener('input', () => channel.port2.postMessage(0), true);`,
      [target],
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
    await waitFor(
      async () => (await readFile(join(workspace, 'pages', `${PAGE_ID}.json`), 'utf8')).includes('jumps over the lazy dog while the editor keeps up.typing'),
      { timeout: 20000, what: 'the typed text to be saved' },
    );

    const sorted = [...samples].sort((a, b) => a - b);
    const mean = samples.reduce((sum, value) => sum + value, 0) / samples.length;
    const median = percentile(sorted, 50);
    const p95 = percentile(sorted, 95);
    console.log(`typing into a page of ${BLOCKS} blocks, ${KEYSTROKES} keystrokes (${(wall / KEYSTROKES).toFixed(1)} ms per WebDriver call)`);
    console.log(`  key press to settled layout: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, mean ${mean.toFixed(1)} ms`);
    console.log(`  median is ${(median / FRAME_BUDGET_MS).toFixed(2)}x and p95 ${(p95 / FRAME_BUDGET_MS).toFixed(2)}x of the ${FRAME_BUDGET_MS} ms frame`);
  } finally {
    await app.quit();
    await rm(workspace, { recursive: true, force: true });
  }
}

await main();
