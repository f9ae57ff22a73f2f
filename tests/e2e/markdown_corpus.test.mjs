// Real documents through the user's whole road in the real window: the pinned corpus of tests/corpus/markdown
// (documents of public packages: READMEs, change logs and guides, each listed with its package's version and
// licence in tests/corpus/SOURCES.tsv) is imported as a folder, every page is opened from the tree (none may
// show the error view or the unsupported placeholder, or raise a script error), the folder is exported as
// Markdown files and imported again, and the pages of both imports are compared block by block.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { collectScriptErrors, importFolderFromSidebar, openWorkspaceFromWelcome, rightClick, scriptErrors, textsOf } from './actions.mjs';
import { repoRoot, startApp, waitFor } from './harness.mjs';

// Importing the folder that holds the corpus makes one folder node of it, with a page per document.
const CORPUS_HOLDER = join(repoRoot, 'tests/corpus');
const CORPUS = join(CORPUS_HOLDER, 'markdown');

let app;
let root;
let workspace;
let firstImport;

async function manifestOf() {
  return JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
}

async function pageBlocks(id) {
  return JSON.parse(await readFile(join(workspace, 'pages', `${id}.json`), 'utf8'));
}

async function importFolder(folder) {
  const before = await manifestOf();
  await app.answerDialogs(folder);
  await importFolderFromSidebar(app);
  const manifest = await waitFor(async () => {
    const current = await manifestOf();
    return current.pages.length === before.pages.length + 1 ? current : false;
  }, { what: `the import of ${folder}`, timeout: 240000, interval: 500 });
  const node = manifest.pages.at(-1);
  // The last save of an import is done once every page file is there.
  await waitFor(async () => {
    const names = new Set(await readdir(join(workspace, 'pages')));
    return node.children.every((child) => names.has(`${child.id}.json`));
  }, { what: 'the imported pages to be saved', timeout: 240000, interval: 500 });
  return node;
}

// Brings a page's row of the virtual tree into view and clicks it, as a user scrolls and clicks.
async function clickRow(id) {
  const selector = `.tree .tree-row[data-id="${id}"]`;
  const row = await waitFor(
    async () => {
      const found = await app.execute(`return document.querySelector(arguments[0])`, [selector]);
      if (found) return found;
      await app.execute(`const tree = document.querySelector('.tree'); tree.scrollTop += tree.clientHeight / 2;`);
      return false;
    },
    { what: `the row of ${id}`, timeout: 30000, interval: 50 },
  );
  await app.execute(`arguments[0].scrollIntoView({ block: 'center' })`, [row]);
  await app.click(selector);
}

// Opens a page from the tree and answers what the page column shows once the new page is in.
async function openPage(id) {
  await app.execute(`document.querySelector('.bn-editor')?.setAttribute('data-before', '')`);
  await clickRow(id);
  return waitFor(
    () =>
      app.execute(
        `if (document.querySelector('.tree-row.selected')?.dataset.id !== arguments[0]) return false;
         if (document.querySelector('.crash-view')) return 'error view: ' + document.querySelector('.crash-view').textContent;
         if (document.querySelector('.placeholder.unsupported')) return 'unsupported content';
         const editor = document.querySelector('.bn-editor');
         return editor !== null && !editor.hasAttribute('data-before') ? 'opened' : false;`,
        [id],
      ),
    { what: `page ${id} to open`, timeout: 30000 },
  );
}

// The page's blocks at every depth as "type: text" lines; table cells and inline items give their texts.
function blockLines(blocks) {
  const lines = [];
  const textOf = (content) => {
    if (typeof content === 'string') return content;
    if (!Array.isArray(content)) return '';
    return content.map((item) => (item.type === 'link' ? textOf(item.content) : (item.text ?? item.props?.label ?? ''))).join('');
  };
  const visit = (block) => {
    const content = block.content;
    const text = content?.type === 'tableContent'
      ? content.rows.map((row) => row.cells.map((cell) => textOf(cell.content ?? cell)).join('|')).join('/')
      : textOf(content);
    const props = block.props ?? {};
    lines.push(`${block.type}: ${text.replace(/\s+/g, ' ').trim()}${props.url ? ` <${props.url}>` : ''}`);
    for (const child of block.children ?? []) visit(child);
  };
  for (const block of blocks) visit(block);
  // The editor's own empty paragraph at the end is no block of the document.
  while (lines.at(-1) === 'paragraph: ') lines.pop();
  return lines;
}

/** How many of `source`'s entries `found` holds too, each entry of `found` counted once. */
function keptCount(source, found) {
  const left = new Map();
  for (const entry of found) left.set(entry, (left.get(entry) ?? 0) + 1);
  let kept = 0;
  for (const entry of source) {
    const count = left.get(entry) ?? 0;
    if (count > 0) {
      kept += 1;
      left.set(entry, count - 1);
    }
  }
  return kept;
}

const words = (lines) => lines.join(' ').split(/\s+/).filter((word) => /\w/.test(word));

before(async () => {
  root = await mkdtemp(join(tmpdir(), 'quorvel-corpus-'));
  workspace = join(root, 'Corpus');
  await mkdir(workspace);
  app = await startApp();
  await app.session.setTimeouts({ script: 120000 });
  await app.waitForElement('.welcome');
  await collectScriptErrors(app);
  await openWorkspaceFromWelcome(app, workspace);
  await app.waitForElement('.tree');
});

after(async () => {
  await app?.quit();
  if (root) await rm(root, { recursive: true, force: true });
});

describe('the pinned corpus of real documents', () => {
  test('imports as a folder and every page opens', async () => {
    const documents = (await readdir(CORPUS)).filter((name) => name.endsWith('.md'));
    assert.ok(documents.length >= 300, `${documents.length} documents in the corpus`);
    firstImport = await importFolder(CORPUS_HOLDER);
    assert.equal(firstImport.children.length, documents.length);
    assert.deepEqual(await textsOf(app, '.error-bar'), []);

    const failures = [];
    for (const page of firstImport.children) {
      const shown = await openPage(page.id);
      if (shown !== 'opened') failures.push(`${page.title}: ${shown}`);
    }
    assert.deepEqual(failures, []);
    assert.deepEqual(await scriptErrors(app), []);
  });

  test('exported as files and imported again, its pages keep their blocks and words', async () => {
    assert.ok(firstImport, 'the first import ran');
    const exported = join(root, 'exported');
    await mkdir(exported);
    await app.answerDialogs(exported);
    await app.execute(`document.querySelector('.tree').scrollTop = 0`);
    await rightClick(app, await app.waitForElement(`.tree-row[data-id="${firstImport.id}"]`));
    const entry = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.context-menu button')].find((el) => el.textContent.startsWith('Export to Markdown')) ?? null`),
      { what: 'the export entry' },
    );
    await entry.click();
    const choice = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith('Folder of files')) ?? null`),
      { what: 'the export question' },
    );
    await choice.click();
    const folder = join(exported, firstImport.title);
    await waitFor(async () => {
      const names = await readdir(folder).catch(() => []);
      return names.filter((name) => name.endsWith('.md')).length === firstImport.children.length ? names : false;
    }, { what: 'the exported files', timeout: 240000, interval: 500 });

    const secondImport = await importFolder(exported);
    const again = new Map(secondImport.children.map((page) => [page.title, page.id]));
    let blocks = 0;
    let kept = 0;
    let sourceWords = 0;
    let keptWords = 0;
    const changed = [];
    for (const page of firstImport.children) {
      assert.ok(again.has(page.title), `${page.title} is imported again`);
      const first = blockLines(await pageBlocks(page.id));
      const second = blockLines(await pageBlocks(again.get(page.title)));
      const same = keptCount(first, second);
      blocks += first.length;
      kept += same;
      const firstWords = words(first);
      sourceWords += firstWords.length;
      keptWords += keptCount(firstWords, words(second));
      if (same < first.length) changed.push(`${page.title}: ${first.length - same} of ${first.length} blocks changed`);
    }
    console.log(`round trip: ${kept} of ${blocks} blocks in place, ${keptWords} of ${sourceWords} words kept`);
    if (changed.length > 0) console.log(changed.join('\n'));
    assert.ok(kept / blocks >= 0.998, `${kept} of ${blocks} blocks in place:\n${changed.join('\n')}`);
    assert.ok(keptWords / sourceWords >= 0.999, `${keptWords} of ${sourceWords} words kept`);
  });
});
