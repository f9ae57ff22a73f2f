// The main road of the app, end to end: open a workspace folder, write a page, find it again after a
// restart and through search, move it to the bin and back, and see a broken page file reported.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { openWorkspaceFromWelcome, rightClick, textsOf } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { ENTER } from './keys.mjs';

async function readJson(path) {
  return JSON.parse(await readFile(path, 'utf8'));
}

function manifestOf(workspace) {
  return readJson(join(workspace, 'manifest.json'));
}

// The text of a page file once it holds `needle`, read until it does.
function pageFileHolding(workspace, id, needle) {
  return waitFor(
    async () => {
      const text = await readFile(join(workspace, 'pages', `${id}.json`), 'utf8');
      return text.includes(needle) ? text : false;
    },
    { what: `page ${id} to hold ${JSON.stringify(needle)}` },
  );
}

// Plain text of every top-level block, in order.
function blockTexts(blocks) {
  return blocks.map((block) =>
    Array.isArray(block.content) ? block.content.map((item) => item.text ?? '').join('') : '',
  );
}

function treeTitles(app) {
  return textsOf(app, '.tree .tree-title');
}

async function clickMenuItem(app, label) {
  const item = await waitFor(
    () =>
      app.execute(
        `return [...document.querySelectorAll('.context-menu [role="menuitem"]')].find((el) => el.textContent === arguments[0]) ?? null`,
        [label],
      ),
    { what: `the menu item ${label}` },
  );
  await item.click();
}

// A new page's editor puts the cursor into its heading itself; typing starts once it has.
function editorFocused(app) {
  return waitFor(() => app.execute(`return document.activeElement?.closest('.bn-editor') ?? null`), {
    what: 'the editor to take the focus',
  });
}

describe('the main road', () => {
  let app;
  let workspace;
  let pageId;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-road-'));
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('opens a workspace folder chosen in the dialog', async () => {
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement('.select-page');
    const [request] = await app.dialogRequests();
    assert.equal(request.kind, 'open');
    assert.equal(request.directory, true);
    assert.equal(request.title, 'Choose a workspace folder');
    assert.deepEqual(await manifestOf(workspace), { version: 1, pages: [] });
  });

  test('a new page takes its title from the heading typed into it and is saved', async () => {
    await app.click('.select-page .create-page');
    await app.waitForElement('.bn-editor [data-content-type="heading"]');
    const editable = await editorFocused(app);
    await editable.type(`Release plan${ENTER}Ship the editor first`);

    const manifest = await waitFor(
      async () => {
        const current = await manifestOf(workspace);
        return current.pages[0]?.title === 'Release plan' ? current : false;
      },
      { what: 'the title to reach the manifest' },
    );
    pageId = manifest.pages[0].id;
    assert.match(pageId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const blocks = JSON.parse(await pageFileHolding(workspace, pageId, 'Ship the editor first'));
    assert.deepEqual(blockTexts(blocks).slice(0, 2), ['Release plan', 'Ship the editor first']);
    assert.equal(blocks[0].type, 'heading');
    assert.equal(blocks[0].props.level, 1);
    assert.equal(blocks[1].type, 'paragraph');
    assert.deepEqual(await treeTitles(app), ['Release plan']);
  });

  test('after a restart the workspace, the page, its title and its content are back', async () => {
    await app.restart();
    await app.waitForElement('.tree .tree-row.selected');
    assert.deepEqual(await treeTitles(app), ['Release plan']);
    const texts = await waitFor(
      async () => {
        const found = await textsOf(app, '.bn-editor .bn-inline-content');
        return found.length >= 2 ? found : false;
      },
      { what: 'the editor to show the page' },
    );
    assert.deepEqual(texts.slice(0, 2), ['Release plan', 'Ship the editor first']);
  });

  test('search finds the page by a word of its body', async () => {
    await app.type('.search-input', 'editor');
    const hit = await app.waitForElement('.result-row');
    assert.equal(await hit.attribute('data-id'), pageId);
    assert.equal((await textsOf(app, '.result-row .result-title'))[0], 'Release plan');
    await hit.click();
    await app.waitForElement('.bn-editor');
    assert.equal(await (await app.find('.search-input')).property('value'), '');
  });

  test('the page moves to the bin from its menu and comes back', async () => {
    const row = await app.find(`.tree-row[data-id="${pageId}"]`);
    await rightClick(app, row);
    await clickMenuItem(app, 'Move to Bin');
    // The Bin section starts collapsed.
    await app.click('.bin-head');
    await app.waitForElement(`.bin-row[data-id="${pageId}"]`);
    assert.deepEqual(await treeTitles(app), []);
    // The open page closes with it.
    await app.waitForElement('.select-page');
    const binned = await waitFor(async () => ((await manifestOf(workspace)).trash?.length === 1 ? manifestOf(workspace) : false), {
      what: 'the bin to reach the manifest',
    });
    assert.deepEqual(binned.pages, []);
    assert.equal(binned.trash[0].node.id, pageId);
    assert.equal(binned.trash[0].parentId, null);
    assert.equal(binned.trash[0].index, 0);

    await app.click(`.bin-row[data-id="${pageId}"] [aria-label="Restore"]`);
    await app.waitForElement(`.tree-row[data-id="${pageId}"]`);
    const restored = await waitFor(async () => {
      const current = await manifestOf(workspace);
      return current.trash === undefined ? current : false;
    }, { what: 'the restore to reach the manifest' });
    assert.deepEqual(restored.pages.map((node) => node.id), [pageId]);
    // The page file stayed while the page was in the bin.
    await pageFileHolding(workspace, pageId, 'Ship the editor first');
  });

  test('a change made just before another page opens is saved to the page it was made in', async () => {
    await app.click('.sidebar .new-page');
    await app.waitForElement('.bn-editor [data-content-type="heading"]');
    // Lower case only: after the pointer actions above the driver drops the shift of capitals.
    await (await editorFocused(app)).type('second draft');
    // Open the first page at once, well inside the editor's save delay.
    await app.click(`.tree-row[data-id="${pageId}"]`);
    const second = await waitFor(async () => (await manifestOf(workspace)).pages.find((node) => node.id !== pageId), {
      what: 'the second page in the manifest',
    });
    await pageFileHolding(workspace, second.id, 'second draft');
    await waitFor(async () => (await manifestOf(workspace)).pages.find((node) => node.id === second.id)?.title === 'second draft', {
      what: 'the second page to be titled',
    });
    const first = JSON.parse(await readFile(join(workspace, 'pages', `${pageId}.json`), 'utf8'));
    assert.deepEqual(blockTexts(first).slice(0, 2), ['Release plan', 'Ship the editor first']);
  });

  test('reopening a page at once after a change reads the page with that change', async () => {
    // The first page is open (the previous test opened it); the caret goes to the end of its paragraph.
    await app.waitForElement('.bn-editor [data-content-type="paragraph"]');
    await app.execute(
      `const text = document.querySelectorAll('.bn-editor .bn-inline-content')[1];
       const range = document.createRange();
       range.selectNodeContents(text);
       range.collapse(false);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       text.closest('.bn-editor').focus();`,
    );
    await (await app.find('.bn-editor')).type(' today');
    await app.click(`.tree-row[data-id="${pageId}"]`);
    const texts = await waitFor(
      async () => {
        const found = await textsOf(app, '.bn-editor .bn-inline-content');
        return found.length >= 2 ? found : false;
      },
      { what: 'the page to open again' },
    );
    assert.deepEqual(texts.slice(0, 2), ['Release plan', 'Ship the editor first today']);
  });

  test('a page file that is not JSON shows the parser message; unknown content shows the newer-version notice', async () => {
    const brokenId = '0b7c2a44-5d1e-4c3f-9a8b-1234567890ab';
    const newerId = '1c8d3b55-6e2f-4d40-8b9c-234567890abc';
    const newer = JSON.stringify([
      { type: 'paragraph', content: [{ type: 'text', text: 'x' }, { type: 'mention', props: {} }] },
      { type: 'kanban', children: [] },
    ]);
    // The files are changed while the app is closed, so nothing it still writes can undo the change.
    await app.close();
    const manifest = await manifestOf(workspace);
    manifest.pages.push({ id: brokenId, title: 'Broken', kind: 'page', children: [] });
    manifest.pages.push({ id: newerId, title: 'Newer', kind: 'page', children: [] });
    await writeFile(join(workspace, 'manifest.json'), JSON.stringify(manifest, null, 2));
    await writeFile(join(workspace, 'pages', `${brokenId}.json`), 'this is { not json');
    await writeFile(join(workspace, 'pages', `${newerId}.json`), newer);
    await app.open();
    await (await app.waitForElement(`.tree-row[data-id="${brokenId}"]`)).click();
    const bar = await app.waitForElement('.error-bar');
    const message = await app.execute(`try { JSON.parse('this is { not json'); } catch (error) { return error.message; }`);
    assert.deepEqual(await textsOf(app, '.error-bar'), [`${message} (click to dismiss)`]);
    assert.ok(await app.find('.placeholder.loading'));
    // The broken file is left as it was.
    assert.equal(await readFile(join(workspace, 'pages', `${brokenId}.json`), 'utf8'), 'this is { not json');
    await bar.click();
    assert.equal((await app.findAll('.error-bar')).length, 0);

    // A page with content this version does not know is shown as such and left alone.
    await app.click(`.tree-row[data-id="${newerId}"]`);
    await app.waitForElement('.placeholder.unsupported');
    assert.deepEqual(await textsOf(app, '.placeholder.unsupported p'), [
      'It contains content this version cannot display (mention, kanban). Update to a newer version to open it — the page file itself is unchanged.',
    ]);
    assert.equal((await app.findAll('.bn-editor')).length, 0);
    assert.equal(await readFile(join(workspace, 'pages', `${newerId}.json`), 'utf8'), newer);
  });
});
