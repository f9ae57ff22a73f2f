// The search index in the real window after what leaves it untrue: a workspace archive imported (the archive
// carries no index), an index SQLite finds damaged, an index path holding a link to a page file, and a
// workspace that can only be read. Search finds what the page files hold, table cells included; saves go on;
// the sidebar says what happened.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, readlink, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickTopBarEntry, openWorkspaceFromWelcome, textsOf, writeWorkspace } from './actions.mjs';

const text = (value) => [{ type: 'text', text: value, styles: {} }];
const paragraph = (id, value) => ({ id, type: 'paragraph', props: {}, content: text(value), children: [] });
const table = (id, rows) => ({
  id,
  type: 'table',
  props: {},
  content: {
    type: 'tableContent',
    columnWidths: rows[0].map(() => null),
    rows: rows.map((cells) => ({ cells: cells.map((cell) => ({ type: 'tableCell', props: {}, content: text(cell) })) })),
  },
  children: [],
});

function idOf(number) {
  return `0e0e0e0e-0000-4000-8000-${number.toString(16).padStart(12, '0')}`;
}

// Nineteen pages that hold "Zürich" (the last one only in a table cell) and one that does not.
function pages() {
  const made = [];
  for (let number = 0; number < 19; number++) {
    const blocks =
      number === 18
        ? [paragraph(`p${number}`, 'Offices'), table(`t${number}`, [['City', 'Staff'], ['Zürich', '12']])]
        : [paragraph(`p${number}`, `Page ${number} was written in Zürich`)];
    made.push({ id: idOf(number), title: `Page ${number}`, blocks });
  }
  made.push({ id: idOf(19), title: 'Elsewhere', blocks: [paragraph('p19', 'Nothing of that city here')] });
  return made;
}

describe('the search index', () => {
  let app;
  let root;

  // The titles of the hits the sidebar lists for a query, once it lists `count` of them.
  async function search(query, count) {
    const input = await app.waitForElement('.search-input');
    await app.execute(`arguments[0].select()`, [input]);
    await input.type(query);
    return waitFor(
      async () => {
        const titles = await textsOf(app, '.results .result-row .result-title');
        return titles.length === count ? titles : false;
      },
      { timeout: 15000, what: `${count} hits for ${query}` },
    );
  }

  async function note() {
    return app.execute(`return document.querySelector('.search-index-note')?.textContent ?? null`);
  }

  before(async () => {
    root = await mkdtemp(join(tmpdir(), 'quorvel-index-'));
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    if (root) await rm(root, { recursive: true, force: true });
  });

  test('an imported archive is searchable at once, table cells included', async () => {
    const source = join(root, 'source');
    await writeWorkspace(source, pages());
    const archive = join(root, 'travel.zip');
    execFileSync('zip', ['-r', '-q', archive, '.'], { cwd: source });
    await openWorkspaceFromWelcome(app, source);
    const dest = join(root, 'unpacked');
    await mkdir(dest);
    await app.answerDialogs(archive, dest);
    await clickTopBarEntry(app, 'file', 'Import workspace');
    await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === 'travel', { what: 'the copy to open' });
    const titles = await search('Zürich', 19);
    assert.ok(titles.includes('Page 18'), 'the page that has the word only in a table cell');
    assert.ok(!titles.includes('Elsewhere'));
    await app.keepScreenshot('search-after-import');
  });

  async function openFolder(folder, name) {
    await app.answerDialogs(folder);
    await clickTopBarEntry(app, 'file', 'Open workspace folder…');
    await waitFor(async () => (await textsOf(app, '.workspace-button'))[0] === name, { what: `the workspace ${name}` });
  }

  test('a damaged index and a link at its path: saves succeed, search finds the pages, the page file stays', async () => {
    const damaged = join(root, 'damaged');
    const linked = join(root, 'linked');
    const other = join(root, 'other');
    // Each index is built by a first opening; the faults are made while the app is on a third workspace.
    for (const [folder, name] of [
      [damaged, 'damaged'],
      [linked, 'linked'],
    ]) {
      await writeWorkspace(folder, pages());
      await openFolder(folder, name);
      await search('Zürich', 19);
    }
    await mkdir(other);
    await openFolder(other, 'other');
    // Damaged pages inside a sound header.
    const file = join(damaged, '.lvindex.db');
    const bytes = await readFile(file);
    for (let offset = 4096; offset + 4096 <= bytes.length; offset += 4096) bytes.fill(0x5a, offset + 8, offset + 3000);
    await writeFile(file, bytes);
    // A link to a page file of the workspace.
    await rm(join(linked, '.lvindex.db'));
    const pageFile = join(linked, 'pages', `${idOf(2)}.json`);
    const pageText = await readFile(pageFile, 'utf8');
    await symlink(join('pages', `${idOf(2)}.json`), join(linked, '.lvindex.db'));

    for (const [folder, name] of [
      [damaged, 'damaged'],
      [linked, 'linked'],
    ]) {
      await openFolder(folder, name);
      const content = JSON.stringify([paragraph('p19', 'Zürich after all')]);
      await app.invoke('save_page', { path: folder, id: idOf(19), content, title: 'Elsewhere', text: 'Zürich after all\n', links: [] });
      const titles = await search('Zürich', 20);
      assert.ok(titles.includes('Elsewhere'), `${name}: the page saved after the fault`);
      assert.match(await waitFor(note, { what: `${name}: the notice` }), /moved aside as \.lvindex\.db\.damaged-/);
      const names = await readdir(folder);
      assert.ok(names.some((entry) => entry.startsWith('.lvindex.db.damaged-')), `${name}: ${names}`);
    }
    assert.equal(await readFile(pageFile, 'utf8'), pageText, 'the page file behind the link');
    const aside = (await readdir(linked)).find((entry) => entry.startsWith('.lvindex.db.damaged-'));
    assert.equal(await readlink(join(linked, aside)), join('pages', `${idOf(2)}.json`), 'the link itself moved aside');
    await app.keepScreenshot('search-after-damage');
  });

  test('a read-only workspace opens to be read, says so, and keeps search off', async () => {
    const folder = join(root, 'readonly');
    await writeWorkspace(folder, pages());
    // The superuser writes through permissions: the folder is mounted read-only instead.
    const superuser = process.getuid() === 0;
    if (superuser) {
      execFileSync('mount', ['--bind', folder, folder]);
      execFileSync('mount', ['-o', 'remount,bind,ro', folder]);
    } else {
      execFileSync('chmod', ['-R', 'a-w', folder]);
    }
    try {
      await openFolder(folder, 'readonly');
      await (await app.waitForElement(`.tree-row[data-id="${idOf(3)}"]`)).click();
      await waitFor(
        () => app.execute(`return document.querySelector('.bn-editor')?.checkVisibility() && document.querySelector('.bn-editor').textContent.includes('Page 3 was written')`),
        { what: 'the page to show' },
      );
      const reason = superuser ? 'Read-only file system' : 'Permission denied';
      assert.equal(await waitFor(note, { what: 'the notice' }), `This workspace can only be read (${reason}), so search is off.`);
      assert.equal(await app.execute(`return document.querySelector('.search-input').disabled`), true);
      await app.keepScreenshot('search-read-only');
    } finally {
      if (superuser) execFileSync('umount', [folder]);
      else execFileSync('chmod', ['-R', 'u+w', folder]);
    }
  });
});
