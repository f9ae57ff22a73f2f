// Organising a workspace from the sidebar, the page header and the top bar, end to end in the real
// app: folders and pages, inline rename, moving by drag and drop, search, tags, icon and cover, linked
// references, the bin, and the same chrome in German.
import assert from 'node:assert/strict';
import { access, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { repoRoot, startApp, waitFor } from './harness.mjs';
import { ENTER, SELECT_ALL } from './keys.mjs';

const COVER_IMAGE = join(repoRoot, 'ui', 'src', 'assets', 'logo.png');

async function manifestOf(workspace) {
  return JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
}

// Waits until the stored manifest passes the check and returns it.
function manifestWhere(workspace, check, what) {
  return waitFor(
    async () => {
      const manifest = await manifestOf(workspace);
      return check(manifest) ? manifest : false;
    },
    { what },
  );
}

// The element's text content, read in the page (the driver's rendered text leaves out cut-off text).
function textOf(app, css) {
  return app.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);
}

function topTitles(manifest) {
  return manifest.pages.map((node) => node.title);
}

async function treeTitles(app) {
  return app.execute(`return [...document.querySelectorAll('.tree .tree-title')].map((el) => el.textContent)`);
}

function rowOf(id) {
  return `.tree .tree-row[data-id="${id}"]`;
}

// Drags one tree row onto the middle of another with real drag events carrying a real DataTransfer,
// letting the page render between the steps as it would between pointer moves.
async function dragRowOnto(app, fromId, toId) {
  const outcome = await app.executeAsync(
    `const [fromSelector, toSelector, done] = arguments;
     const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
     (async () => {
       const from = document.querySelector(fromSelector);
       const transfer = new DataTransfer();
       from.dispatchEvent(new DragEvent('dragstart', { bubbles: true, cancelable: true, dataTransfer: transfer }));
       await frame();
       const to = document.querySelector(toSelector);
       const rect = to.getBoundingClientRect();
       const at = { clientX: rect.left + rect.width / 2, clientY: rect.top + rect.height / 2 };
       to.dispatchEvent(new DragEvent('dragenter', { bubbles: true, cancelable: true, dataTransfer: transfer, ...at }));
       const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: transfer, ...at });
       to.dispatchEvent(over);
       await frame();
       const marked = document.querySelector(toSelector).className;
       document.querySelector(toSelector).dispatchEvent(
         new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer, ...at }),
       );
       from.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: transfer }));
       done({ accepted: over.defaultPrevented, marked });
     })().catch((error) => done({ error: String(error) }));`,
    [rowOf(fromId), rowOf(toId)],
  );
  assert.equal(outcome.error, undefined);
  return outcome;
}

// Creates a page from the sidebar's Page button and types its heading and body; answers its id.
async function createPage(app, workspace, title, body = '') {
  const before = new Set((await manifestOf(workspace)).pages.map((node) => node.id));
  await app.click('.tree-actions .new-page');
  // The new page is selected once it exists; the editor then shows it, not the page open before.
  await waitFor(
    async () => {
      const selected = await app.execute(`return document.querySelector('.tree .tree-row.selected')?.dataset.id ?? null`);
      return selected !== null && !before.has(selected);
    },
    { what: `the new page ${title} to be selected` },
  );
  // The editor of the page open before stays until the new page is read: wait for the empty heading.
  await waitFor(
    async () =>
      app.execute(`const heading = document.querySelector('.bn-editor [data-content-type="heading"]');
                   return heading !== null && heading.textContent === ''`),
    { what: `the editor of the new page ${title}` },
  );
  await (await app.find('.bn-editor')).type(body === '' ? title : `${title}${ENTER}${body}`);
  const manifest = await manifestWhere(
    workspace,
    (current) => current.pages.some((node) => !before.has(node.id) && node.title === title),
    `the page ${title} in the manifest`,
  );
  return manifest.pages.find((node) => !before.has(node.id)).id;
}

describe('organising a workspace from the sidebar and header', () => {
  let app;
  let workspace;
  let folderId;
  let roadmapId;
  let notesId;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-sidebar-'));
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('opens a workspace from the switcher, named in the sidebar and the top bar', async () => {
    await waitFor(async () => (await textOf(app, '.workspace-button')) === 'No workspace', { what: 'the sidebar' });
    await app.answerDialogs(workspace);
    await app.click('.workspace-button');
    await app.click('.switcher-open');
    await waitFor(async () => (await textOf(app, '.workspace-button')) === basename(workspace), {
      what: 'the workspace to open',
    });
    const card = await waitFor(async () => (await app.findAll('.version-card'))[0], { what: 'the version card' });
    assert.ok(card);
    assert.equal(await textOf(app, '.version-card'), `v0.14.2 · ${basename(workspace)} · 0 pages`);
    assert.equal(await textOf(app, '.tree .empty-hint'), 'No pages yet. Create your first one.');
  });

  test('a new folder starts in rename and takes the typed name', async () => {
    await app.click('.tree-actions .new-folder');
    const input = await app.waitForElement('.tree .rename-input');
    await input.type(`Projects${ENTER}`);
    const manifest = await manifestWhere(workspace, (current) => current.pages[0]?.title === 'Projects', 'the folder name');
    assert.equal(manifest.pages[0].kind, 'folder');
    folderId = manifest.pages[0].id;
    assert.deepEqual(await treeTitles(app), ['Projects']);
  });

  test('pages created from the sidebar are listed and counted', async () => {
    roadmapId = await createPage(app, workspace, 'Roadmap', 'Quarterly milestones and owners');
    notesId = await createPage(app, workspace, 'Notes');
    assert.deepEqual(await treeTitles(app), ['Projects', 'Roadmap', 'Notes']);
    await waitFor(async () => (await textOf(app, '.version-card')).endsWith(' · 2 pages'), { what: 'the page count' });
  });

  test('inline rename from the row action', async () => {
    await app.click(`${rowOf(notesId)} [aria-label="Rename"]`);
    const input = await app.waitForElement(`${rowOf(notesId)} .rename-input`);
    assert.equal(await input.property('value'), 'Notes');
    await input.type(`${SELECT_ALL}Meeting notes${ENTER}`);
    await manifestWhere(
      workspace,
      (current) => current.pages.find((node) => node.id === notesId)?.title === 'Meeting notes',
      'the new title',
    );
    assert.deepEqual(await treeTitles(app), ['Projects', 'Roadmap', 'Meeting notes']);
  });

  test('a page dragged onto a folder moves inside it', async () => {
    const outcome = await dragRowOnto(app, roadmapId, folderId);
    assert.equal(outcome.accepted, true);
    assert.match(outcome.marked, /\bdrop-inside\b/);
    const manifest = await manifestWhere(
      workspace,
      (current) => current.pages[0].children.some((node) => node.id === roadmapId),
      'the page inside the folder',
    );
    assert.deepEqual(topTitles(manifest), ['Projects', 'Meeting notes']);
    assert.deepEqual(await treeTitles(app), ['Projects', 'Roadmap', 'Meeting notes']);
    const padding = await app.execute(`return document.querySelector(arguments[0]).style.paddingLeft`, [rowOf(roadmapId)]);
    assert.equal(padding, '20px');
  });

  test('search finds a page by its text, and opening the hit brings the tree back', async () => {
    await app.type('.search-input', 'milestones');
    const hit = await app.waitForElement(`.results .result-row[data-id="${roadmapId}"]`);
    assert.equal(await textOf(app, '.result-title'), 'Roadmap');
    assert.match(await textOf(app, '.result-snippet'), /\[milestones\]/);
    await hit.click();
    await app.waitForElement(`${rowOf(roadmapId)}.selected`);
    assert.equal(await (await app.find('.search-input')).property('value'), '');
    assert.equal((await app.findAll('.results')).length, 0);
  });

  test('a tag added in the header is listed in Tags and filters the sidebar', async () => {
    await app.click('.page-header .add-tag');
    const input = await app.waitForElement('.page-header .tag-input');
    await input.type(`  planning ${ENTER}`);
    await manifestWhere(
      workspace,
      (current) => JSON.stringify(current.pages[0].children[0].tags) === '["planning"]',
      'the tag in the manifest',
    );
    assert.equal(await textOf(app, '.page-header .tag-chip'), '#planning');
    const pill = await app.waitForElement('.tags-section .tag-pill');
    assert.equal(await textOf(app, '.tags-section .tag-pill'), '#planning1');
    await pill.click();
    await app.waitForElement('.tag-filter-head');
    assert.equal(await app.execute(`return document.querySelector('.tag-filter-head').textContent`), 'Tagged #planningClear');
    const tagged = await app.execute(`return [...document.querySelectorAll('.results .result-row')].map((el) => el.dataset.id)`);
    assert.deepEqual(tagged, [roadmapId]);
    await app.click('.tag-filter-head .tag-clear');
    await app.waitForElement('.tree');
  });

  test('an icon chosen in the picker shows in the header and the tree', async () => {
    await app.click('.page-header .add-icon');
    const buttons = await app.findAll('.emoji-pop .emoji-btn');
    assert.equal(buttons.length, 48);
    await buttons[21].click();
    await manifestWhere(workspace, (current) => current.pages[0].children[0].icon === '🚀', 'the icon in the manifest');
    assert.equal((await app.findAll('.emoji-pop')).length, 0);
    assert.equal(await textOf(app, '.page-header .page-icon'), '🚀');
    assert.equal(await textOf(app, `${rowOf(roadmapId)} .node-icon`), '🚀');
  });

  test('a cover chosen in the dialog is copied into the workspace and shown', async () => {
    await app.answerDialogs(COVER_IMAGE);
    await app.click('.page-header .add-cover');
    const manifest = await manifestWhere(
      workspace,
      (current) => current.pages[0].children[0].cover !== undefined,
      'the cover in the manifest',
    );
    const cover = manifest.pages[0].children[0].cover;
    assert.match(cover, /^assets\/.+\.png$/);
    assert.deepEqual(await readFile(join(workspace, cover)), await readFile(COVER_IMAGE));
    const image = await app.waitForElement('.page-header.has-cover .cover img');
    assert.match(await image.attribute('src'), /^data:image\/png;base64,/);
    assert.equal((await app.findAll('.page-header .add-cover')).length, 0);
  });

  test('a page that a saved page links to lists it under the linked references', async () => {
    // The linking page is saved through the core's own save command, as the editor's save does.
    await app.invoke('save_page', {
      path: workspace,
      id: notesId,
      content: '[]',
      title: 'Meeting notes',
      text: 'see the roadmap',
      links: [roadmapId],
    });
    await app.click(rowOf(notesId));
    await app.waitForElement(`${rowOf(notesId)}.selected`);
    await app.click(rowOf(roadmapId));
    const row = await app.waitForElement('.backlinks .backlink-row');
    assert.equal(await textOf(app, '.backlinks .backlink-row'), 'Meeting notes');
    assert.ok(row);
    assert.equal(await textOf(app, '.backlinks-count'), '1');
    // Moved to the bin, the linking page leaves the list at once; restored, it is back.
    await app.click(`${rowOf(notesId)} [aria-label="Move to bin"]`);
    await waitFor(async () => (await app.findAll('.backlinks')).length === 0, { what: 'the backlinks to hide the bin page' });
    await app.click('.bin-head');
    await app.click(`.bin-row[data-id="${notesId}"] [aria-label="Restore"]`);
    await app.click('.backlinks .backlink-row');
    await app.waitForElement(`${rowOf(notesId)}.selected`);
  });

  test('the bin is emptied only after confirming, and the page file goes with it', async () => {
    await app.click(rowOf(roadmapId));
    await app.click(`${rowOf(notesId)} [aria-label="Move to bin"]`);
    await app.waitForElement(`.bin-row[data-id="${notesId}"]`);
    await app.click('.bin-empty');
    const dialog = await app.waitForElement('.confirm-dialog');
    assert.equal(
      await app.execute(`return document.querySelector('.confirm-dialog p').textContent`),
      'Permanently delete 1 item from the bin?\nThis cannot be undone.',
    );
    await app.click('.confirm-cancel');
    assert.equal((await app.findAll('.confirm-dialog')).length, 0);
    assert.equal((await manifestOf(workspace)).trash.length, 1);
    await app.click('.bin-empty');
    await app.waitForElement('.confirm-dialog');
    assert.equal(await textOf(app, '.confirm-ok'), 'Delete permanently');
    await app.click('.confirm-ok');
    assert.ok(dialog);
    await manifestWhere(workspace, (current) => current.trash === undefined, 'the bin to be empty');
    await assert.rejects(access(join(workspace, 'pages', `${notesId}.json`)));
    assert.equal((await app.findAll('.bin-section')).length, 0);
  });

  test('the sidebar resizes with the pointer and collapses to the rail', async () => {
    const handle = await app.find('.resize-handle');
    await app.session.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: handle.toJSON(), x: 0, y: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', origin: 'pointer', x: 60, y: 0, duration: 100 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ]);
    await app.session.releaseActions();
    const stored = await app.execute(`return JSON.parse(localStorage.getItem('lv2:settings')).sidebarWidth`);
    assert.equal(stored, 332);
    assert.equal(await app.execute(`return document.querySelector('.sidebar').getBoundingClientRect().width`), 332);
    await app.click('[aria-label="Collapse sidebar"]');
    await app.waitForElement('.sidebar-rail');
    await app.click('[aria-label="Expand sidebar"]');
    await app.waitForElement('.sidebar .tree');
  });

  test('the top bar switches the theme and steps the zoom', async () => {
    const dark = () => app.execute(`return document.querySelector('.app').classList.contains('dark')`);
    const before = await dark();
    await app.click('.theme-toggle');
    await waitFor(async () => (await dark()) !== before, { what: 'the theme to change' });
    await app.click('.tb-ctl[data-menu="view"]');
    await app.click('.zoom-in');
    await waitFor(async () => (await textOf(app, '.zoom-value')) === '110%', { what: 'the zoom to step' });
    // The driver places its clicks without the page's own CSS zoom, so at 110 % the step back is
    // clicked from inside the page.
    await app.execute(`document.querySelector('.zoom-out').click()`);
    await waitFor(async () => (await textOf(app, '.zoom-value')) === '100%', { what: 'the zoom to step back' });
    await app.click('.menu-layer');
    assert.equal((await app.findAll('.tb-menu')).length, 0);
  });

  test('every text of the sidebar, header, top bar and backlinks shows in German', async () => {
    await app.execute(
      `const stored = JSON.parse(localStorage.getItem('lv2:settings') ?? '{}');
       localStorage.setItem('lv2:settings', JSON.stringify({ ...stored, language: 'de' }));`,
    );
    await app.restart();
    await app.waitForElement(`${rowOf(roadmapId)}.selected`);
    const planId = await createPage(app, workspace, 'Plan');
    // Roadmap, saved again with its own content, now links to the new page.
    await app.invoke('save_page', {
      path: workspace,
      id: roadmapId,
      content: await readFile(join(workspace, 'pages', `${roadmapId}.json`), 'utf8'),
      title: 'Roadmap',
      text: 'Roadmap Quarterly milestones and owners',
      links: [planId],
    });
    await app.click(rowOf(roadmapId));
    await app.waitForElement(`${rowOf(roadmapId)}.selected`);
    await app.click(rowOf(planId));
    await app.waitForElement('.backlinks .backlink-row');
    await app.waitForElement('.version-card');
    const shown = await app.execute(`
      const text = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
      const attr = (selector, name) => [...document.querySelectorAll(selector)].map((el) => el.getAttribute(name));
      return {
        search: document.querySelector('.search-input').placeholder,
        actions: text('.tree-actions button'),
        heads: text('.tags-head'),
        rowActions: attr('.tree-row[data-id="${planId}"] .row-actions button', 'title'),
        headerButtons: text('.page-header .hdr-btn'),
        menus: text('.tb-ctl[data-menu]'),
        toggle: document.querySelector('.theme-toggle').getAttribute('title'),
        card: document.querySelector('.version-card').textContent,
        backlinks: document.querySelector('.backlinks-title').textContent,
        backlinkRows: text('.backlink-row'),
        headerTools: attr('.sidebar-head button[aria-label]', 'aria-label'),
        handle: document.querySelector('.resize-handle').title,
      };`);
    assert.deepEqual(shown, {
      search: 'Seiten durchsuchen…',
      actions: ['Seite', 'Ordner', 'Import'],
      heads: ['Tags'],
      rowActions: ['Seite darin hinzufügen', 'Umbenennen', 'In den Papierkorb'],
      headerButtons: ['Tag', 'Icon hinzufügen', 'Titelbild hinzufügen'],
      menus: ['Datei', 'Ansicht'],
      toggle: 'Hell / Dunkel',
      card: `v0.14.2 · ${basename(workspace)} · 2 Seiten`,
      backlinks: 'Verweise auf diese Seite 1',
      backlinkRows: ['Roadmap'],
      headerTools: ['Einstellungen', 'Seitenleiste einklappen'],
      handle: 'Ziehen, um die Breite zu ändern',
    });
    await app.click('.tb-ctl[data-menu="file"]');
    assert.deepEqual(
      await app.execute(`return [...document.querySelectorAll('.tb-menu-item')].map((el) => el.textContent)`),
      [
        'Workspace-Ordner öffnen…',
        'Workspace importieren (.zip)…',
        'Workspace exportieren (.zip)…',
        'Cloud-Backups…',
        'Datei importieren (.md, .docx, .pdf)…',
        'Einstellungen…',
      ],
    );
    await app.click('.menu-layer');
    await app.click(`${rowOf(planId)} [aria-label="In den Papierkorb"]`);
    await app.click('.bin-head');
    await app.click('.bin-empty');
    const bin = await app.execute(`return {
      head: document.querySelector('.bin-head').textContent,
      empty: document.querySelector('.bin-empty').textContent,
      restore: document.querySelector('.bin-row [aria-label="Wiederherstellen"]') !== null,
      confirm: document.querySelector('.confirm-dialog p').textContent,
      ok: document.querySelector('.confirm-ok').textContent,
    }`);
    assert.deepEqual(bin, {
      head: 'Papierkorb1',
      empty: 'Leeren',
      restore: true,
      confirm: '1 Element endgültig aus dem Papierkorb löschen?\nDas kann nicht rückgängig gemacht werden.',
      ok: 'Endgültig löschen',
    });
    await app.click('.confirm-cancel');
  });
});
