// The frame at the sizes users have, in the real app: for generated workspaces (flat lists of pages of
// twenty paragraphs each) it measures the time from the click that opens the workspace until the tree's
// first row is in the laid-out page, the median page switch (from the click on a row until the last
// paragraph of that page is in the editor), and the peak memory (VmHWM) of the app's web process. Times
// are taken in the page (a mutation observer, then a forced layout), so WebDriver's round trips do not
// count. Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/frame_bench.mjs [pages ...]     # default 20 1000 10000
// QUORVEL_SWITCHES sets the number of page switches per workspace (default 9).
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startApp, sleep, waitFor } from '../tests/e2e/harness.mjs';
import { webProcessMemory } from './processes.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (SIZES.length === 0) SIZES.push(20, 1000, 10000);
const SWITCHES = Number(process.env.QUORVEL_SWITCHES ?? 9);
const PARAGRAPHS = 20;
const WORDS = ['the', 'draft', 'release', 'notes', 'team', 'page', 'review', 'system', 'build', 'plan', 'data', 'user'];

function idOf(number) {
  const hex = number.toString(16).padStart(12, '0');
  return `${hex.slice(0, 8)}-0000-4000-8000-${hex.padStart(12, '0')}`;
}

// The last paragraph ends with a text no other page holds: its arrival in the editor ends a switch.
function closingText(number) {
  return `closing line of page ${number}.`;
}

function paragraph(number, index) {
  const words = [];
  for (let w = 0; w < 40; w++) words.push(WORDS[(number * 7 + index * 3 + w) % WORDS.length]);
  const text = index === PARAGRAPHS - 1 ? `${words.join(' ')} ${closingText(number)}` : `${words.join(' ')}.`;
  return {
    id: `${idOf(number).slice(0, 19)}${index.toString(16).padStart(4, '0')}-${idOf(number).slice(24)}`,
    type: 'paragraph',
    props: {},
    content: [{ type: 'text', text, styles: {} }],
    children: [],
  };
}

// The folder in the core's own format: "manifest.json" and one file per page under "pages".
async function generateWorkspace(pages) {
  const folder = await mkdtemp(join(tmpdir(), `quorvel-frame-${pages}-`));
  await mkdir(join(folder, 'pages'));
  const nodes = [];
  for (let number = 0; number < pages; number++) nodes.push({ id: idOf(number), title: `Page ${number}`, kind: 'page', children: [] });
  await writeFile(join(folder, 'manifest.json'), JSON.stringify({ version: 1, pages: nodes }, null, 2));
  for (let start = 0; start < pages; start += 200) {
    const batch = [];
    for (let number = start; number < Math.min(pages, start + 200); number++) {
      const blocks = Array.from({ length: PARAGRAPHS }, (_, index) => paragraph(number, index));
      batch.push(writeFile(join(folder, 'pages', `${idOf(number)}.json`), JSON.stringify(blocks)));
    }
    await Promise.all(batch);
  }
  return folder;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Arms a watch in the page: the time of the next click, and of the first moment after it at which an
// element matches the selector and holds the text (checked after every change of the document, with the
// layout brought up to date). The page's policy runs no script made from text, so the test is data.
async function arm(app, name, selector, text = '') {
  await app.execute(
    `const [name, selector, text] = arguments;
     const test = () => (document.querySelector(selector)?.textContent ?? '').includes(text);
     const watch = { clicked: 0, done: 0 };
     window[name] = watch;
     document.addEventListener('click', () => { if (watch.clicked === 0) watch.clicked = performance.now(); }, { capture: true, once: true });
     const observer = new MutationObserver(() => {
       if (watch.clicked === 0 || !test()) return;
       document.body.offsetHeight;
       watch.done = performance.now();
       observer.disconnect();
     });
     observer.observe(document.body, { childList: true, subtree: true, characterData: true });`,
    [name, selector, text],
  );
}

async function measured(app, name, what) {
  const watch = await waitFor(
    async () => {
      const found = await app.execute(`return window[arguments[0]]`, [name]);
      return found.done > 0 ? found : false;
    },
    { timeout: 600000, interval: 50, what },
  );
  return watch.done - watch.clicked;
}

async function measure(pages) {
  const workspace = await generateWorkspace(pages);
  const app = await startApp();
  try {
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await arm(app, '__open', '.tree .tree-row');
    await app.click('.welcome .open-workspace');
    const treeShown = await measured(app, '__open', 'the tree to show');

    const switches = [];
    for (let sample = 0; sample < SWITCHES; sample++) {
      // Rows near the top, in view in every build; each switch opens another page than the one open.
      const number = 1 + (sample % 8);
      await sleep(300);
      await arm(app, '__switch', '.bn-editor', closingText(number));
      const row = await app.waitForElement(`.tree-row[data-id="${idOf(number)}"]`);
      await row.click();
      switches.push(await measured(app, '__switch', `page ${number} to show`));
    }
    const memory = await webProcessMemory(app.driver.pid);
    return { pages, treeShown, switchMedian: median(switches), switches, memory };
  } finally {
    await app.quit();
    await rm(workspace, { recursive: true, force: true });
  }
}

const results = [];
for (const pages of SIZES) {
  const result = await measure(pages);
  results.push(result);
  console.log(
    `${String(pages).padStart(6)} pages: tree shown ${result.treeShown.toFixed(0)} ms, page switch median ${result.switchMedian.toFixed(0)} ms ` +
      `(${result.switches.map((ms) => ms.toFixed(0)).join(' ')}), web process peak ${result.memory.toFixed(0)} MiB`,
  );
}
const base = results[0];
for (const result of results.slice(1)) {
  console.log(
    `${String(result.pages).padStart(6)} pages against ${base.pages}: page switch ${(result.switchMedian / base.switchMedian).toFixed(2)}x, ` +
      `web process memory ${(result.memory / base.memory).toFixed(2)}x`,
  );
}
console.log('aims: page switch at 10,000 pages within 1.5x the 20-page figure, which is at most 150 ms; the 10,000-page tree');
console.log('      shown within 2 s; the web process at 10,000 pages within 1.5x its 20-page memory');
