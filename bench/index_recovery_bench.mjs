// The search index after a fault, in the real app: for generated workspaces of twenty-paragraph pages
// (default 1,000; give sizes as arguments) whose index was damaged, is of another shape, is a link, is a
// folder, or is missing (as after an archive import or a cloud restore), prints the time from the app's start
// (which opens the workspace again) until a search for a word that stands in one page only finds it, beside the
// same for a sound index (aim: within 5 s at 1,000 pages), whether the first save after opening succeeded, and
// the load average.
//   dbus-run-session -- xvfb-run -a node bench/index_recovery_bench.mjs [pages ...]
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';

import { startApp, waitFor } from '../tests/e2e/harness.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (SIZES.length === 0) SIZES.push(1000);
const PARAGRAPHS = 20;
const WORDS = ['the', 'draft', 'release', 'notes', 'team', 'page', 'review', 'system', 'build', 'plan', 'data', 'user'];
const KNOWN = 'quokkafjord';

function idOf(number) {
  const hex = number.toString(16).padStart(12, '0');
  return `${hex.slice(0, 8)}-0000-4000-8000-${hex.padStart(12, '0')}`;
}

function page(number, pages) {
  return Array.from({ length: PARAGRAPHS }, (_, index) => {
    const words = [];
    for (let w = 0; w < 40; w++) words.push(WORDS[(number * 7 + index * 3 + w) % WORDS.length]);
    if (number === Math.floor(pages / 2) && index === PARAGRAPHS - 1) words.push(KNOWN);
    return { id: `b${number}-${index}`, type: 'paragraph', props: {}, content: [{ type: 'text', text: words.join(' '), styles: {} }], children: [] };
  });
}

async function generateWorkspace(pages) {
  const folder = await mkdtemp(join(tmpdir(), `quorvel-index-${pages}-`));
  await mkdir(join(folder, 'pages'));
  const nodes = Array.from({ length: pages }, (_, number) => ({ id: idOf(number), title: `Page ${number}`, kind: 'page', children: [] }));
  await writeFile(join(folder, 'manifest.json'), JSON.stringify({ version: 1, pages: nodes }, null, 2));
  for (let number = 0; number < pages; number++)
    await writeFile(join(folder, 'pages', `${idOf(number)}.json`), JSON.stringify(page(number, pages)));
  return folder;
}

// Each fault, made on a workspace whose index the app built before; the sound index first, the floor: the
// same start and search with nothing to rebuild.
const FAULTS = {
  'sound (the floor)': async () => {},
  missing: async (folder) => rm(join(folder, '.lvindex.db'), { force: true }),
  'damaged inner pages': async (folder) => {
    const file = join(folder, '.lvindex.db');
    const bytes = await readFile(file);
    for (let offset = 4096; offset + 4096 <= bytes.length; offset += 4096) bytes.fill(0x5a, offset + 8, offset + 3000);
    await writeFile(file, bytes);
  },
  'another shape': async (folder) => {
    await rm(join(folder, '.lvindex.db'), { force: true });
    execFileSync('python3', ['-c', 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute("CREATE TABLE links (a, b)"); c.commit()', join(folder, '.lvindex.db')]);
  },
  'a link to a page file': async (folder) => {
    await rm(join(folder, '.lvindex.db'), { force: true });
    await symlink(join('pages', `${idOf(1)}.json`), join(folder, '.lvindex.db'));
  },
  'a folder': async (folder) => {
    await rm(join(folder, '.lvindex.db'), { force: true });
    await mkdir(join(folder, '.lvindex.db'));
  },
};

async function measure(pages, make) {
  const workspace = await generateWorkspace(pages);
  const app = await startApp();
  try {
    // A first opening builds the index; the fault is made while the app is closed, and the next start opens
    // the workspace again as the last one used.
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    await waitFor(async () => (await app.invoke('index_state', { path: workspace })).built, {
      timeout: 120000,
      what: 'the first index',
    });
    await app.close();
    await make(workspace);
    const before = await readFile(join(workspace, 'pages', `${idOf(1)}.json`), 'utf8');
    const started = Date.now();
    await app.open();
    const input = await app.waitForElement('.search-input');
    await input.type(KNOWN);
    await waitFor(() => app.execute(`return document.querySelectorAll('.results .result-row').length > 0`), {
      timeout: 120000,
      interval: 50,
      what: 'the known word to be found',
    });
    const found = Date.now() - started;
    const saved = await app
      .invoke('save_page', { path: workspace, id: idOf(2), content: '[]', title: 'Page 2', text: 'saved', links: [] })
      .then(
        () => 'saved',
        (error) => `failed: ${error.message}`,
      );
    const untouched = (await readFile(join(workspace, 'pages', `${idOf(1)}.json`), 'utf8')) === before;
    return { found, saved, untouched };
  } finally {
    await app.quit();
    await rm(workspace, { recursive: true, force: true });
  }
}

for (const pages of SIZES) {
  for (const [fault, make] of Object.entries(FAULTS)) {
    const result = await measure(pages, make);
    console.log(
      `${pages} pages, index ${fault}: known word found ${(result.found / 1000).toFixed(2)} s after the start; ` +
        `first save ${result.saved}; page files ${result.untouched ? 'untouched' : 'CHANGED'}; ` +
        `load ${loadavg().map((n) => n.toFixed(1)).join(' ')}`,
    );
  }
}
console.log('aim: the known word found within 5 s at 1,000 pages (beyond the floor), the first save succeeds, page files untouched');
