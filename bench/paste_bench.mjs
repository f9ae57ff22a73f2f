// Long pastes into a page of the real app: the time from the paste until every pasted block is in the editor,
// the window's longest pause meanwhile (the gaps of a 10 ms timer in the page) and the web process's peak memory,
// at each size, with the growth from the smallest size to the largest (linear is the ratio of the sizes).
// The paste is a ClipboardEvent with the text on its DataTransfer, dispatched into the editor as the web view
// dispatches a paste. Kinds: blank lines (read by the editor package), lines of prose in paragraphs (read as
// Markdown in the conversion worker), and a Markdown list through the paste prompt's "Markdown" and "Plain text",
// clicked with the pointer (a click from a script leaves the editor its focus, which the pointer does not).
// The word "pathological" pastes each of cmark's pathological inputs at 30,000 repetitions instead
// (bench/markdown_pathological.mjs), answering the paste prompt with "Markdown" where it opens: the time until
// the editor's content stops changing and the window's longest pause meanwhile.
// Reported, not asserted. Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/paste_bench.mjs [lines ... | pathological]     # default 20000 40000 80000
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';

import { openWorkspaceFromWelcome } from '../tests/e2e/actions.mjs';
import { startApp } from '../tests/e2e/harness.mjs';
import { PATHOLOGICAL } from './markdown_pathological.mjs';
import { webProcessMemory } from './processes.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (SIZES.length === 0) SIZES.push(20000, 40000, 80000);

// Each kind: the pasted text of that many lines, the blocks it adds, and the prompt's button it is answered
// with (none: no prompt opens).
const KINDS = {
  'blank lines': { text: (lines) => '\n'.repeat(lines), blocks: () => 0 },
  'paragraphs': {
    text: (lines) => Array.from({ length: lines }, (_, i) => (i % 2 ? '' : `Line ${i} of ordinary prose.`)).join('\n'),
    blocks: (lines) => lines / 2,
  },
  'Markdown list': { text: (lines) => Array.from({ length: lines }, (_, i) => `- item ${i}`).join('\n'), blocks: (lines) => lines, answer: '.paste-markdown' },
  'plain lines': { text: (lines) => Array.from({ length: lines }, (_, i) => `- item ${i}`).join('\n'), blocks: (lines) => lines, answer: '.paste-plain' },
};

// Pastes the text into the editor's focused empty paragraph, and waits until the page holds the blocks: the time
// from the paste (or from the answer to its prompt, which the pointer gives as a user does) to the last block,
// and the gaps. The page's part of both: the longest gap between a 10 ms timer's ticks from \`from\` to \`to\`.
const LONGEST_GAP = `
  const longestGap = (ticks, from, to) => {
    let previous = from;
    let longest = 0;
    for (const tick of ticks) {
      if (tick <= from) continue;
      longest = Math.max(longest, tick - previous);
      previous = tick;
    }
    return Math.max(longest, to - previous);
  };`;

// The paste, and the ticks and the time of the first click from then on, for the answer to the prompt.
const PASTE = `
  const [text] = arguments;
  const editor = document.querySelector('.bn-editor');
  const paste = { before: editor.querySelector('.bn-block-group').childElementCount, ticks: [], clicked: null };
  window.pasteBench = paste;
  paste.ticker = setInterval(() => paste.ticks.push(performance.now()), 10);
  window.addEventListener('click', () => { paste.clicked ??= performance.now(); }, { capture: true, once: true });
  const data = new DataTransfer();
  data.setData('text/plain', text);
  paste.start = performance.now();
  editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  void editor.offsetHeight;
  paste.returned = performance.now() - paste.start;`;

const PASTED = `${LONGEST_GAP}
  const [added, answered] = arguments;
  return (async () => {
    const paste = window.pasteBench;
    const group = document.querySelector('.bn-editor .bn-block-group');
    const start = answered ? paste.clicked : paste.start;
    // The target paragraph is replaced, so the page grows by one block less than was pasted.
    let first = null;
    while (group.childElementCount - paste.before < added - 1) {
      if (first === null && group.childElementCount !== paste.before) first = performance.now() - start;
      await new Promise((next) => setTimeout(next, 20));
    }
    const end = performance.now();
    clearInterval(paste.ticker);
    return { returned: paste.returned, first: first ?? end - start, total: end - start, longest: longestGap(paste.ticks, start, end), blocks: group.childElementCount - paste.before };
  })();`;

const PAGE = '5d1f0c20-0000-4000-8000-000000000002';

// A workspace of one page: a title and the empty paragraph the paste goes into.
async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'), { recursive: true });
  const manifest = { version: 1, pages: [{ id: PAGE, title: 'Paste', kind: 'page', children: [] }] };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest));
  const content = [
    { id: 'b-title', type: 'heading', props: { level: 1 }, content: [{ type: 'text', text: 'Paste', styles: {} }], children: [] },
    { id: 'b-empty', type: 'paragraph', props: {}, content: [], children: [] },
  ];
  await writeFile(join(folder, 'pages', `${PAGE}.json`), JSON.stringify(content));
}

// Opens the page in a fresh app with the cursor in its empty paragraph, and runs `paste` there.
async function onPastePage(paste) {
  const scratch = await mkdtemp(join(tmpdir(), 'quorvel-paste-bench-'));
  const workspace = join(scratch, 'workspace');
  await writeWorkspace(workspace);
  const app = await startApp();
  try {
    await app.session.setTimeouts({ script: 600000 });
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${PAGE}"]`);
    await app.click(`.tree .tree-row[data-id="${PAGE}"]`);
    const target = '.bn-editor [data-id="b-empty"] .bn-inline-content';
    await app.waitForElement(target, { timeout: 30000 });
    await app.click(target);
    return await paste(app);
  } finally {
    await app.quit();
    await rm(scratch, { recursive: true, force: true });
  }
}

function measure(kind, lines) {
  return onPastePage(async (app) => {
    const { text, blocks, answer } = KINDS[kind];
    const load = loadavg()[0];
    await app.execute(PASTE, [text(lines)]);
    if (answer) await (await app.waitForElement(`.paste-prompt ${answer}`, { timeout: 60000 })).click();
    const result = await app.execute(PASTED, [blocks(lines), Boolean(answer)]);
    const peak = await webProcessMemory(app.driver.pid, 'VmHWM');
    return { ...result, load, peak };
  });
}

// Pastes the text, answers the prompt with "Markdown" if it opens within two seconds, and waits until the
// editor's content has not changed for two seconds: the time from the paste (or the answer) to its last
// change, and the longest gap of the timer from then on.
const PASTE_UNTIL_SETTLED = `${LONGEST_GAP}
  const [text] = arguments;
  return (async () => {
    const editor = document.querySelector('.bn-editor');
    const ticks = [];
    const ticker = setInterval(() => ticks.push(performance.now()), 10);
    const data = new DataTransfer();
    data.setData('text/plain', text);
    let changed = null;
    const changes = new MutationObserver(() => { changed = performance.now(); });
    changes.observe(editor, { childList: true, subtree: true, characterData: true });
    let start = performance.now();
    editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    let button = null;
    while ((button = document.querySelector('.paste-prompt .paste-markdown')) === null && performance.now() - start < 2000)
      await new Promise((next) => setTimeout(next, 5));
    if (button !== null) {
      start = performance.now();
      changed = null;
      button.click();
    }
    while (performance.now() - (changed ?? start) < 2000 && performance.now() - start < 120000)
      await new Promise((next) => setTimeout(next, 100));
    changes.disconnect();
    clearInterval(ticker);
    return { prompted: button !== null, settled: (changed ?? start) - start, longest: longestGap(ticks, start, performance.now()), error: document.querySelector('.error-bar')?.textContent ?? '' };
  })();`;

const REPETITIONS = 30000;

if (process.argv.includes('pathological')) {
  for (const [name, make] of Object.entries(PATHOLOGICAL)) {
    const row = await onPastePage(async (app) => ({ ...(await app.execute(PASTE_UNTIL_SETTLED, [make(REPETITIONS)])), load: loadavg()[0] }));
    console.log(
      `${name} at ${REPETITIONS}${row.prompted ? ' (as Markdown)' : ''}: last change after ${row.settled.toFixed(0)} ms, ` +
        `longest window pause ${row.longest.toFixed(0)} ms (aim: 200 ms)${row.error ? `, error "${row.error}"` : ''}; load average ${row.load.toFixed(2)}`,
    );
  }
} else {
  for (const kind of Object.keys(KINDS)) {
    const rows = [];
    for (const lines of SIZES) rows.push(await measure(kind, lines));
    for (const [index, row] of rows.entries()) {
      console.log(
        `${kind.padEnd(14)} ${String(SIZES[index]).padStart(6)} lines: ${row.total.toFixed(0)} ms to the last block, ${row.first.toFixed(0)} ms to the first (${row.blocks} blocks; ` +
          `the paste's own handling ${row.returned.toFixed(0)} ms), longest window pause ${row.longest.toFixed(0)} ms, ` +
          `web process peak ${row.peak.toFixed(0)} MiB; load average ${row.load.toFixed(2)}`,
      );
    }
    const growth = rows.at(-1).total / rows[0].total;
    console.log(`${kind.padEnd(14)} growth ${growth.toFixed(1)}x for ${SIZES.at(-1) / SIZES[0]}x the lines`);
  }
}
