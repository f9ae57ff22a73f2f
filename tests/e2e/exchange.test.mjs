// Bringing documents and folders into the page tree and taking pages, subtrees and whole workspaces out,
// end to end in the real app: the File menu, the node menu and drops on the sidebar, with real files on
// disk, the scripted dialog answers and the Markdown options dialog.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { clickTopBarEntry, importFolderFromSidebar, rightClick, textsOf } from './actions.mjs';
import { repoRoot, startApp, waitFor } from './harness.mjs';

const run = promisify(execFile);
const sampleWriters = join(repoRoot, 'ui/test/samples');

const PLAN = ['# Roadmap', '', 'Where we go.', '', '## Alpha', '', 'First step.', '', '## Beta', '', 'Second step.', ''].join('\n');

let app;
let root;
let workspace;
let inputs;

async function manifestOf(path = workspace) {
  return JSON.parse(await readFile(join(path, 'manifest.json'), 'utf8'));
}

async function pageBlocks(id, path = workspace) {
  return JSON.parse(await readFile(join(path, 'pages', `${id}.json`), 'utf8'));
}

function shape(nodes) {
  return nodes.map((node) => (node.children.length === 0 ? `${node.kind}:${node.title}` : [`${node.kind}:${node.title}`, shape(node.children)]));
}

// Waits until the stored manifest has `count` more top-level nodes than `before`; answers the new ones.
async function newTopNodes(before, count, what) {
  const manifest = await waitFor(
    async () => {
      const current = await manifestOf();
      return current.pages.length === before.pages.length + count ? current : false;
    },
    { what },
  );
  return manifest.pages.slice(before.pages.length);
}

function optionsTitle() {
  return app.execute(`return document.querySelector('.md-modal .panel-title')?.textContent ?? null`);
}

async function chooseOption(label) {
  await waitFor(async () => (await optionsTitle()) !== null, { what: 'the Markdown options dialog' });
  const button = await app.execute(
    `return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith(arguments[0])) ?? null`,
    [label],
  );
  assert.ok(button, `the choice ${label}`);
  await button.click();
}

async function chooseLevel(label) {
  const button = await app.execute(`return [...document.querySelectorAll('.md-modal .seg button')].find((el) => el.textContent === arguments[0]) ?? null`, [label]);
  assert.ok(button, `the level ${label}`);
  await button.click();
}

async function menuEntry(label) {
  return waitFor(
    () => app.execute(`return [...document.querySelectorAll('.context-menu button')].find((el) => el.textContent.startsWith(arguments[0])) ?? null`, [label]),
    { what: `the menu entry ${label}` },
  );
}

async function nodeMenu(id, label) {
  await rightClick(app, await app.waitForElement(`.tree-row[data-id="${id}"]`));
  await (await menuEntry(label)).click();
}

async function errorText() {
  const bar = await waitFor(async () => (await textsOf(app, '.error-bar'))[0] ?? false, { what: 'the error bar' });
  await app.click('.error-bar');
  await waitFor(async () => (await textsOf(app, '.error-bar')).length === 0, { what: 'the error bar to go' });
  return bar;
}

// An import opens its first page after all its saves: wait for that before the next step.
function pageOpened(id) {
  return waitFor(async () => (await app.execute(`return document.querySelector('.tree-row.selected')?.dataset.id`)) === id, {
    what: 'the imported page to open',
  });
}

async function lastDialog() {
  return (await app.dialogRequests()).at(-1);
}

// Drops files made in the page from the given texts on the element, as a file manager's drag would.
async function dropFiles(selector, files) {
  const outcome = await app.executeAsync(
    `const [selector, files, done] = arguments;
     const transfer = new DataTransfer();
     for (const { name, text } of files) transfer.items.add(new File([text], name));
     const target = document.querySelector(selector);
     const rect = target.getBoundingClientRect();
     const at = { clientX: rect.left + rect.width / 2, clientY: rect.bottom - 4 };
     for (const type of ['dragenter', 'dragover']) {
       target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer, ...at }));
     }
     const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer, ...at });
     target.dispatchEvent(drop);
     done({ taken: drop.defaultPrevented });`,
    [selector, files],
  );
  assert.equal(outcome.taken, true, 'the drop is taken');
}

before(async () => {
  root = await mkdtemp(join(tmpdir(), 'quorvel-exchange-'));
  workspace = join(root, 'Team Notes');
  inputs = join(root, 'inputs');
  await mkdir(workspace);
  await mkdir(inputs);
  await writeFile(join(inputs, 'Plan.md'), PLAN);
  await writeFile(join(inputs, 'letter.md'), ['# Letter', '', 'Dear team, **thanks**.', ''].join('\n'));
  await run('pandoc', ['--from=markdown', '--to=docx', '--output=Letter.DOCX', 'letter.md'], { cwd: inputs });
  await run('/usr/bin/python3', [join(sampleWriters, 'pdf_samples.py'), inputs]);
  await writeFile(join(inputs, 'broken.docx'), 'PK this is no archive');
  await writeFile(join(inputs, 'not-a-zip.zip'), 'plain text, not an archive');

  app = await startApp();
  await app.session.setTimeouts({ script: 120000 });
  await app.waitForElement('.welcome');
  await app.answerDialogs(workspace);
  await app.click('.workspace-button');
  await app.click('.switcher-open');
  await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === 'Team Notes', { what: 'the workspace to open' });
});

after(async () => {
  await app?.quit();
  if (root) await rm(root, { recursive: true, force: true });
});

describe('importing files from the File menu', () => {
  test('a Markdown file as one page, asked in the options dialog', async () => {
    const before = await manifestOf();
    await app.answerDialogs(join(inputs, 'Plan.md'));
    await clickTopBarEntry(app, 'file', 'Import file');
    const asked = await waitFor(lastDialog, { what: 'the import dialog' });
    assert.equal(asked.title, 'Import file');
    assert.deepEqual(
      asked.filters.map((filter) => [filter.name, filter.extensions]),
      [
        ['Documents', ['md', 'markdown', 'docx', 'pdf']],
        ['Markdown', ['md', 'markdown']],
        ['Word', ['docx']],
        ['PDF (text only)', ['pdf']],
      ],
    );
    await waitFor(async () => (await optionsTitle()) === 'Import "Plan"', { what: 'the options question' });
    await chooseOption('One page');
    const [page] = await newTopNodes(before, 1, 'the imported page');
    assert.deepEqual(shape([page]), ['page:Roadmap']);
    const blocks = await waitFor(() => pageBlocks(page.id).catch(() => false), { what: 'the page file' });
    assert.equal(blocks.length, 6);
    await pageOpened(page.id);
  });

  test('the same file split at H2 becomes a page with a child per section', async () => {
    const before = await manifestOf();
    await app.answerDialogs(join(inputs, 'Plan.md'));
    await clickTopBarEntry(app, 'file', 'Import file');
    await waitFor(async () => (await optionsTitle()) !== null, { what: 'the options question' });
    await chooseLevel('H2');
    await chooseOption('Split into pages');
    const [page] = await newTopNodes(before, 1, 'the split import');
    assert.deepEqual(shape([page]), [['page:Roadmap', ['page:Alpha', 'page:Beta']]]);
    const alpha = await waitFor(() => pageBlocks(page.children[0].id).catch(() => false), { what: 'the section page' });
    assert.deepEqual(
      alpha.map((block) => block.type),
      ['heading', 'paragraph'],
    );
  });

  test('cancelling the options dialog adds nothing and shows nothing', async () => {
    const before = await manifestOf();
    await app.answerDialogs(join(inputs, 'Plan.md'));
    await clickTopBarEntry(app, 'file', 'Import file');
    await waitFor(async () => (await optionsTitle()) !== null, { what: 'the options question' });
    await app.click('.md-modal .modal-actions .btn');
    await waitFor(async () => (await optionsTitle()) === null, { what: 'the dialog to close' });
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual(await manifestOf(), before);
    assert.deepEqual(await textsOf(app, '.error-bar'), []);
  });

  test('a Word file with a capital extension and a PDF file are converted', async () => {
    for (const [file, title] of [
      ['Letter.DOCX', 'Letter'],
      ['paragraphs.pdf', null],
    ]) {
      const before = await manifestOf();
      await app.answerDialogs(join(inputs, file));
      await clickTopBarEntry(app, 'file', 'Import file');
      await chooseOption('One page');
      const [page] = await newTopNodes(before, 1, `the import of ${file}`);
      if (title !== null) assert.equal(page.title, title);
      const blocks = await waitFor(() => pageBlocks(page.id).catch(() => false), { what: `the page of ${file}` });
      assert.ok(blocks.length > 1, `${file} gives blocks`);
    }
  });

  test('a damaged Word or PDF file shows its error and adds nothing', async () => {
    for (const file of ['broken.docx', 'damaged.pdf']) {
      const before = await manifestOf();
      await app.answerDialogs(join(inputs, file));
      await clickTopBarEntry(app, 'file', 'Import file');
      await chooseOption('One page');
      assert.notEqual(await errorText(), '', `${file} reports an error`);
      assert.deepEqual(await manifestOf(), before);
    }
  });

  test('a Word file whose document part unpacks to 1 GiB is refused with its reason; tree and page stay', async () => {
    // 1 MB on disk: the zip program packs a sparse file of zeros as the document part.
    const bomb = join(root, 'bomb');
    await mkdir(join(bomb, 'word'), { recursive: true });
    await writeFile(join(bomb, '[Content_Types].xml'), '<?xml version="1.0"?><Types/>');
    await run('truncate', ['-s', '1G', join(bomb, 'word', 'document.xml')]);
    await run('zip', ['-q', '-9', join(inputs, 'bomb.docx'), '[Content_Types].xml', 'word/document.xml'], { cwd: bomb });
    await rm(bomb, { recursive: true, force: true });

    const before = await manifestOf();
    const page = () =>
      app.execute(`return { id: document.querySelector('.tree-row.selected')?.dataset.id ?? null, text: document.querySelector('.bn-editor')?.textContent ?? null }`);
    const open = await page();
    assert.notEqual(open.id, null, 'a page is open');
    await app.answerDialogs(join(inputs, 'bomb.docx'));
    await clickTopBarEntry(app, 'file', 'Import file');
    await chooseOption('One page');
    assert.equal(await errorText(), 'The Word file is too large to import: word/document.xml unpacks to more than 128 MiB. (click to dismiss)');
    assert.deepEqual(await manifestOf(), before);
    assert.deepEqual(await page(), open);
  });
});

describe('importing a folder', () => {
  let folderIndexId;

  test('mirrors the folder: an index file makes a page, a folder without one a folder node', async () => {
    const library = join(root, 'library');
    const source = join(library, 'Handbook');
    await mkdir(join(source, 'Guides', 'Deep'), { recursive: true });
    await writeFile(join(source, 'Index.MD'), '# Handbook home\n\nStart here.\n');
    await writeFile(join(source, 'Guides', 'setup.md'), '# Setup\n\nInstall it.\n');
    await writeFile(join(source, 'Guides', 'Deep', 'notes.markdown'), 'Deep notes.\n');
    await run('cp', [join(inputs, 'Letter.DOCX'), join(source, 'Guides', 'letter.docx')]);
    await run('cp', [join(inputs, 'headings.pdf'), join(source, 'report.pdf')]);
    await writeFile(join(source, 'ignored.txt'), 'not a document');
    // Bytes that are not UTF-8 cannot be read as Markdown: the file becomes no page, and the error bar names it.
    await writeFile(join(source, 'Guides', 'latin.md'), Buffer.from([0x43, 0x61, 0x66, 0xe9, 0xff]));

    const before = await manifestOf();
    await app.answerDialogs(library);
    await importFolderFromSidebar(app);
    const asked = await waitFor(lastDialog, { what: 'the folder dialog' });
    assert.equal(asked.title, 'Import folder (.md, .docx, .pdf)');
    const [handbook] = await newTopNodes(before, 1, 'the folder import');
    assert.equal(await optionsTitle(), null, 'no options are asked');
    assert.deepEqual(shape([handbook]), [['page:Handbook', [['folder:Guides', [['folder:Deep', ['page:notes']], 'page:letter', 'page:setup']], 'page:report']]]);
    assert.equal(await errorText(), '"Handbook/Guides/latin.md": stream did not contain valid UTF-8 (click to dismiss)');
    folderIndexId = handbook.id;
    await pageOpened(handbook.id);
    const home = await waitFor(() => pageBlocks(handbook.id).catch(() => false), { what: 'the index page' });
    assert.equal(home[0].type, 'heading');
  });

  test('a folder that cannot be listed shows its error and adds nothing', async () => {
    const looped = join(root, 'looped');
    await mkdir(join(looped, 'inner'), { recursive: true });
    await writeFile(join(looped, 'a.md'), 'a');
    await symlink(looped, join(looped, 'inner', 'back'));
    const before = await manifestOf();
    await app.answerDialogs(looped);
    await importFolderFromSidebar(app);
    assert.notEqual(await errorText(), '');
    assert.deepEqual(await manifestOf(), before);
    assert.ok(folderIndexId);
  });

  test('an empty folder changes nothing', async () => {
    const empty = join(root, 'empty');
    await mkdir(empty);
    const before = await manifestOf();
    await app.answerDialogs(empty);
    await importFolderFromSidebar(app);
    await waitFor(async () => (await lastDialog())?.title === 'Import folder (.md, .docx, .pdf)', { what: 'the dialog' });
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual(await manifestOf(), before);
  });
});

describe('dropping files on the sidebar', () => {
  test('a file dropped on a page row becomes its child and the page is expanded', async () => {
    const before = await manifestOf();
    const target = before.pages[0];
    await dropFiles(`.tree-row[data-id="${target.id}"]`, [{ name: 'Dropped.md', text: 'Only a paragraph.\n' }]);
    await chooseOption('One page');
    const manifest = await waitFor(
      async () => {
        const current = await manifestOf();
        return current.pages[0].children.length === target.children.length + 1 ? current : false;
      },
      { what: 'the dropped child' },
    );
    const dropped = manifest.pages[0].children.at(-1);
    assert.equal(dropped.title, 'Dropped');
    await app.waitForElement(`.tree-row[data-id="${dropped.id}"]`);
    await pageOpened(dropped.id);
  });

  test('several files dropped on the tree are asked about one at a time and all land at the top level', async () => {
    const before = await manifestOf();
    await dropFiles('.tree', [
      { name: 'first.md', text: '# First\n\none\n' },
      { name: 'second.md', text: '# Second\n\ntwo\n\n## Part\n\nthree\n' },
    ]);
    await waitFor(async () => (await optionsTitle()) === 'Import "first"', { what: 'the first question' });
    assert.equal((await app.findAll('.md-modal')).length, 1);
    await chooseLevel('H3');
    await chooseOption('One page');
    await waitFor(async () => (await optionsTitle()) === 'Import "second"', { what: 'the second question' });
    // Each question is a fresh dialog: the level chosen for the first file is not carried over.
    assert.deepEqual(await textsOf(app, '.md-modal .seg button.active'), ['H1']);
    await chooseLevel('H2');
    await chooseOption('Split into pages');
    const added = await newTopNodes(before, 2, 'both dropped files');
    assert.deepEqual(shape(added), ['page:First', ['page:Second', ['page:Part']]]);
    await pageOpened(added[1].id);
  });
});

describe('exporting pages and subtrees', () => {
  test('a page without children is saved as one Markdown file', async () => {
    const page = (await manifestOf()).pages.find((node) => node.title === 'Letter');
    const out = join(root, 'out-letter.md');
    await app.answerDialogs(out);
    await nodeMenu(page.id, 'Export to Markdown');
    const text = await waitFor(() => readFile(out, 'utf8').catch(() => false), { what: 'the exported file' });
    assert.match(text, /^# Letter\n/);
    assert.match(text, /\*\*thanks\*\*/);
    const asked = await lastDialog();
    assert.equal(asked.defaultPath, 'Letter.md');
    assert.deepEqual(asked.filters, [{ name: 'Markdown', extensions: ['md'] }]);
  });

  test('a subtree as a folder of files and as one combined file', async () => {
    const handbook = (await manifestOf()).pages.find((node) => node.title === 'Handbook');
    const folder = join(root, 'exported');
    await mkdir(folder);
    await app.answerDialogs(folder);
    await nodeMenu(handbook.id, 'Export to Markdown');
    await waitFor(async () => (await optionsTitle()) === 'Export "Handbook"', { what: 'the export question' });
    await chooseOption('Folder of files');
    const listing = async (dir) => (await readdir(dir, { recursive: true })).sort();
    const files = await waitFor(
      async () => {
        const names = await listing(folder);
        return names.includes('Handbook/report.md') ? names : false;
      },
      { what: 'the exported tree' },
    );
    assert.deepEqual(files, [
      'Handbook',
      'Handbook/Guides',
      'Handbook/Guides/Deep',
      'Handbook/Guides/Deep/notes.md',
      'Handbook/Guides/letter.md',
      'Handbook/Guides/setup.md',
      'Handbook/index.md',
      'Handbook/report.md',
    ]);
    assert.equal((await lastDialog()).title, 'Choose export folder');

    const combined = join(root, 'handbook.md');
    await app.answerDialogs(combined);
    await nodeMenu(handbook.id, 'Export to Markdown');
    await chooseOption('Single combined');
    const text = await waitFor(() => readFile(combined, 'utf8').catch(() => false), { what: 'the combined file' });
    for (const part of ['Start here.', 'Install it.', 'Deep notes.']) assert.ok(text.includes(part), part);
  });

  test('an export into a place that cannot be written shows its error', async () => {
    const page = (await manifestOf()).pages.find((node) => node.title === 'Letter');
    const blocker = join(root, 'a-file');
    await writeFile(blocker, 'in the way');
    const before = await manifestOf();
    await app.answerDialogs(join(blocker, 'letter.md'));
    await nodeMenu(page.id, 'Export to Markdown');
    assert.notEqual(await errorText(), '');
    assert.deepEqual(await manifestOf(), before);
  });
});

describe('workspace archives', () => {
  const archive = () => join(root, 'team.zip');

  test('the workspace is exported as a zip that unzip accepts', async () => {
    await app.answerDialogs(archive());
    await clickTopBarEntry(app, 'file', 'Export workspace');
    await waitFor(() => readFile(archive()).then(() => true, () => false), { what: 'the archive' });
    const asked = await lastDialog();
    assert.equal(asked.title, 'Export workspace as .zip');
    assert.equal(asked.defaultPath, 'Team Notes.zip');
    assert.deepEqual(asked.filters, [{ name: 'Zip archive', extensions: ['zip'] }]);
    const { stdout } = await waitFor(() => run('unzip', ['-t', archive()]).catch(() => false), { what: 'a complete archive' });
    assert.match(stdout, /No errors detected/);
    assert.match(stdout, /manifest\.json/);
  });

  test('a file that is not a zip shows its error and the open workspace stays', async () => {
    const dest = join(root, 'unpacked-bad');
    await mkdir(dest);
    await app.answerDialogs(join(inputs, 'not-a-zip.zip'), dest);
    await clickTopBarEntry(app, 'file', 'Import workspace');
    assert.notEqual(await errorText(), '');
    assert.deepEqual(await textsOf(app, '.workspace-button'), ['Team Notes']);
    // The new folder is made before the archive is read, and a failed import leaves it as it is: empty.
    assert.deepEqual(await readdir(dest), ['not-a-zip']);
    assert.deepEqual(await readdir(join(dest, 'not-a-zip')), []);
  });

  test('importing the archive opens the copy, and the next start opens it again', async () => {
    const dest = join(root, 'unpacked');
    await mkdir(dest);
    const pages = (await manifestOf()).pages.length;
    await app.answerDialogs(archive(), dest);
    await clickTopBarEntry(app, 'file', 'Import workspace');
    const [made] = await waitFor(async () => ((await readdir(dest)).length === 1 ? readdir(dest) : false), { what: 'the unpacked workspace' });
    const copy = join(dest, made);
    await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === basename(copy), { what: 'the copy to open' });
    assert.equal((await manifestOf(copy)).pages.length, pages);
    const requests = (await app.dialogRequests()).slice(-2).map((request) => request.title);
    assert.deepEqual(requests, ['Choose a workspace .zip', 'Choose where to put the imported workspace']);
    await app.restart();
    await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === basename(copy), { what: 'the copy after a restart' });
  });
});
