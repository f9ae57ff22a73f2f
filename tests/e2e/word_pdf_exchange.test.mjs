// Word and PDF files through the whole road in the real app: a folder of them imported from the sidebar,
// exported again as a folder of Markdown files, that folder imported once more and its pages opened. The
// words of each file, as pdftotext and pandoc read it, must reach the Markdown and the opened page; hostile
// Word files are refused with their reason and change nothing. The files are written by real writers at
// test time: LaTeX with dvipdfmx, LibreOffice and pandoc.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { clickTopBarEntry, importFolderFromSidebar, openWorkspaceFromWelcome, rightClick, textsOf } from './actions.mjs';
import { referenceText, wordsKept, writeGuidePdf, writeSettingsDocx } from './documentSamples.mjs';
import { repoRoot, startApp, waitFor } from './harness.mjs';

const run = promisify(execFile);

let app;
let root;
let workspace;
let library;
let screenshots;

async function manifestOf() {
  return JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
}

async function writeSamples() {
  const manuals = join(library, 'Manuals');
  await mkdir(manuals, { recursive: true });
  await writeFile(join(manuals, 'index.md'), '# Manuals\n\nThe manuals of the office suite.\n');
  await copyFile(await writeGuidePdf(join(root, 'tex')), join(manuals, 'guide.pdf'));
  await copyFile(await writeSettingsDocx(join(root, 'office')), join(manuals, 'settings.docx'));
  // pandoc: the project's README, a long document of headings, lists, code and tables.
  await run('pandoc', ['--from=gfm', '--to=docx', `--output=${join(manuals, 'readme.docx')}`, join(repoRoot, 'README.md')]);
}

async function menuEntry(label) {
  return waitFor(
    () => app.execute(`return [...document.querySelectorAll('.context-menu button')].find((el) => el.textContent.startsWith(arguments[0])) ?? null`, [label]),
    { what: `the menu entry ${label}` },
  );
}

async function chooseOption(label) {
  const button = await waitFor(
    () => app.execute(`return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith(arguments[0])) ?? null`, [label]),
    { what: `the choice ${label}` },
  );
  await button.click();
}

async function importFolder(folder) {
  const before = await manifestOf();
  await app.answerDialogs(folder);
  await importFolderFromSidebar(app);
  const manifest = await waitFor(
    async () => {
      const error = (await textsOf(app, '.error-bar'))[0];
      if (error !== undefined) throw new Error(`the import of ${folder} failed: ${error}`);
      const current = await manifestOf();
      return current.pages.length === before.pages.length + 1 ? current : false;
    },
    { what: `the import of ${folder}`, timeout: 60000 },
  );
  const node = manifest.pages.at(-1);
  // An import opens its first page after all its saves.
  await waitFor(async () => (await app.execute(`return document.querySelector('.tree-row.selected')?.dataset.id`)) === node.id, {
    what: 'the imported page to open',
    timeout: 30000,
  });
  return node;
}

/** Opens a page by a click on its row; answers the editor's text once it shows `expected`. */
async function openPage(id, expected) {
  await app.click(`.tree-row[data-id="${id}"]`);
  return waitFor(
    async () => {
      const text = await app.execute(`return document.querySelector('.bn-editor')?.innerText ?? ''`);
      return text.includes(expected) ? text : false;
    },
    { what: `the page to show ${expected}`, timeout: 30000 },
  );
}

async function errorText() {
  const bar = await waitFor(async () => (await textsOf(app, '.error-bar'))[0] ?? false, { what: 'the error bar', timeout: 30000 });
  await app.click('.error-bar');
  await waitFor(async () => (await textsOf(app, '.error-bar')).length === 0, { what: 'the error bar to go' });
  return bar;
}

before(async () => {
  root = await mkdtemp(join(tmpdir(), 'quorvel-word-pdf-'));
  workspace = join(root, 'Office');
  library = join(root, 'library');
  screenshots = process.env.QUORVEL_SCREENSHOTS ?? root;
  await mkdir(workspace);
  await writeSamples();
  app = await startApp();
  await app.session.setTimeouts({ script: 120000 });
  await openWorkspaceFromWelcome(app, workspace);
  await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === 'Office', { what: 'the workspace to open' });
});

after(async () => {
  await app?.quit();
  if (root && !process.env.QUORVEL_SCREENSHOTS) await rm(root, { recursive: true, force: true });
});

describe('a folder of Word and PDF files, exported and imported again', () => {
  const files = ['guide.pdf', 'readme.docx', 'settings.docx'];
  const exported = () => join(root, 'exported', 'Manuals');
  let second;

  test('every word of each file reaches its exported Markdown', async () => {
    const manuals = await importFolder(library);
    assert.deepEqual(manuals.children.map((node) => node.title).sort(), ['guide', 'readme', 'settings']);
    await mkdir(join(root, 'exported'));
    await app.answerDialogs(join(root, 'exported'));
    await rightClick(app, await app.waitForElement(`.tree-row[data-id="${manuals.id}"]`));
    await (await menuEntry('Export to Markdown')).click();
    await chooseOption('Folder of files');
    await waitFor(async () => ((await readdir(exported()).catch(() => [])).length === 4 ? true : false), {
      what: 'the exported files',
      timeout: 30000,
    });
    for (const file of files) {
      const markdown = await readFile(join(exported(), file.replace(/\.\w+$/, '.md')), 'utf8');
      const { share } = wordsKept(await referenceText(join(library, 'Manuals', file)), markdown);
      assert.ok(share >= 0.995, `${file}: ${(share * 100).toFixed(2)} % of its words in the Markdown`);
    }
    const settings = await readFile(join(exported(), 'settings.md'), 'utf8');
    assert.match(settings, /\[installation guide\]\(https:\/\/example\.org\/guide\.html#install\)/);
    assert.match(settings, /Press the\s+!\[gear icon\]\(data:image\/png;base64,[A-Za-z0-9+/=]+\)\s+icon to open the settings\./);
    assert.match(settings, /\| 12 Example Street<br>Springfield \|/);
  });

  test('the exported folder imports again and its pages open with every word', async () => {
    second = await importFolder(join(root, 'exported'));
    const guide = second.children.find((node) => node.title === 'guide');
    const text = await openPage(guide.id, 'Troubleshooting');
    const { share } = wordsKept(await referenceText(join(library, 'Manuals', 'guide.pdf')), text);
    assert.ok(share >= 0.995, `guide.pdf: ${(share * 100).toFixed(2)} % of its words in the opened page`);
    await writeFile(join(screenshots, 'word-pdf-guide.png'), await app.session.screenshot());

    const settings = second.children.find((node) => node.title === 'settings');
    await openPage(settings.id, 'Springfield');
    const shown = await app.execute(
      `const editor = document.querySelector('.bn-editor');
       return { images: [...editor.querySelectorAll('img')].map((img) => img.alt),
                cells: [...editor.querySelectorAll('td, th')].map((cell) => cell.innerText.trim()),
                link: editor.querySelector('a[href*="example.org"]')?.getAttribute('href') ?? null };`,
    );
    assert.deepEqual(shown, {
      images: ['gear icon'],
      cells: ['Home', '12 Example Street\nSpringfield'],
      link: 'https://example.org/guide.html#install',
    });
    await writeFile(join(screenshots, 'word-pdf-settings.png'), await app.session.screenshot());
  });
});

describe('hostile Word files', () => {
  /** A .docx whose document part holds the body, packed by the zip program. */
  async function hostileFile(name, body) {
    const folder = join(root, name);
    await mkdir(join(folder, 'word'), { recursive: true });
    await writeFile(join(folder, '[Content_Types].xml'), '<?xml version="1.0"?><Types/>');
    await writeFile(join(folder, 'word', 'document.xml'), `<w:document><w:body>${body}</w:body></w:document>`);
    await run('zip', ['-q', '-9', join(root, `${name}.docx`), '[Content_Types].xml', 'word/document.xml'], { cwd: folder });
    await rm(folder, { recursive: true, force: true });
    return join(root, `${name}.docx`);
  }

  test('millions of paragraphs and tables nested deep are refused with their reason; nothing changes', async () => {
    const cases = [
      // 3.2 million short paragraphs, 120 MiB unpacked: within the bounds of the archive's sizes.
      [await hostileFile('paragraphs', '<w:p><w:r><w:t>x</w:t></w:r></w:p>'.repeat(3_200_000)), 'it holds more than 50,000 paragraphs'],
      [await hostileFile('nested', `${'<w:tbl><w:tr><w:tc>'.repeat(128)}<w:p/>${'</w:tc></w:tr></w:tbl>'.repeat(128)}`), 'its tables are nested more than 16 deep'],
    ];
    for (const [file, reason] of cases) {
      const before = await manifestOf();
      await app.answerDialogs(file);
      await clickTopBarEntry(app, 'file', 'Import file');
      await chooseOption('One page');
      assert.equal(await errorText(), `The Word file is too large to import: ${reason}. (click to dismiss)`);
      assert.deepEqual(await manifestOf(), before);
    }
  });
});
