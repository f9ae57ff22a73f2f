// Closing the window keeps the last edit: the window manager's close request (Alt+F4, as the title bar's close
// button sends it) and the end of the desktop session make the page write what it still holds before the window
// goes, however soon after the last key the request comes, with one core of the machine kept busy.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { managedWindows, sleep, startApp, startCpuLoad, startWindowManager, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome } from './actions.mjs';
import { ENTER } from './keys.mjs';

const run = promisify(execFile);
// Delays in milliseconds between the last key and the close request, and the tries at each.
const DELAYS = [0, 50, 200];
const TRIES = 2;

async function theWindow() {
  return waitFor(async () => {
    const windows = await managedWindows('Quorvel Docs');
    return windows.length === 1 ? windows[0] : null;
  }, { what: 'one managed window "Quorvel Docs"' });
}

async function askToClose() {
  const id = await theWindow();
  await run('xdotool', ['windowactivate', '--sync', id]);
  await run('xdotool', ['key', 'alt+F4']);
}

// The pid of the app the driver started.
async function appPid(app) {
  const { stdout } = await run('pgrep', ['-P', String(app.driver.pid)]);
  return Number(stdout.trim().split('\n')[0]);
}

describe('closing the window', () => {
  let stopWindowManager;
  let stopLoad;
  before(async () => {
    stopWindowManager = await startWindowManager();
    stopLoad = startCpuLoad();
  });
  after(async () => {
    await stopLoad?.();
    await stopWindowManager?.();
  });

  // A workspace with one new page titled "Notes", its first save done; returns the page file and the editor.
  async function newPage(app, workspace) {
    await openWorkspaceFromWelcome(app, workspace);
    await (await app.waitForElement('.select-page .create-page')).click();
    const editable = await waitFor(() => app.execute(`return document.activeElement?.closest('.bn-editor') ?? null`), {
      what: 'the new page to take the focus',
    });
    await editable.type(`Notes${ENTER}draft`);
    const manifest = await waitFor(async () => {
      const current = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
      return current.pages[0]?.title === 'Notes' ? current : false;
    }, { what: 'the page to be saved' });
    const pageFile = join(workspace, 'pages', `${manifest.pages[0].id}.json`);
    await waitFor(async () => (await readFile(pageFile, 'utf8')).includes('draft'), { what: 'the first text to be saved' });
    return { pageFile, editable };
  }

  for (const delay of DELAYS) {
    test(`a key typed ${delay} ms before the window manager's close request is in the page file`, async () => {
      for (let attempt = 0; attempt < TRIES; attempt++) {
        const workspace = await mkdtemp(join(tmpdir(), 'quorvel-closing-'));
        const app = await startApp();
        try {
          const { pageFile, editable } = await newPage(app, workspace);
          await editable.type(` k${attempt}`);
          await sleep(delay);
          await askToClose();
          await app.waitForExit();
          const blocks = JSON.parse(await readFile(pageFile, 'utf8'));
          assert.equal(blocks[1].content[0].text, `draft k${attempt}`, `try ${attempt + 1} at ${delay} ms`);
        } finally {
          await app.quit();
          await rm(workspace, { recursive: true, force: true });
        }
      }
    });
  }

  test('a title and a page switch just before the close request are kept, and the page opens again after a start', async () => {
    const workspace = await mkdtemp(join(tmpdir(), 'quorvel-closing-'));
    const app = await startApp();
    try {
      const { editable } = await newPage(app, workspace);
      // A second page, its title typed and the window closed at once.
      await app.click('.tree-actions .new-page');
      const second = await waitFor(
        () => app.execute(`return document.activeElement?.closest('.bn-editor') ?? null`),
        { what: 'the second page to take the focus' },
      );
      assert.notEqual(second, editable);
      await second.type('Plans');
      await askToClose();
      await app.waitForExit();
      const manifest = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
      assert.deepEqual(manifest.pages.map((page) => page.title).sort(), ['Notes', 'Plans']);
      const plans = manifest.pages.find((page) => page.title === 'Plans');
      await app.open();
      await waitFor(async () => (await app.execute(`return document.querySelector('.bn-editor h1')?.textContent ?? ''`)) === 'Plans', {
        what: 'the last page to open again',
      });
      assert.equal(await app.execute(`return document.querySelector('.tree-row.selected')?.dataset.id ?? null`), plans.id);
    } finally {
      await app.quit();
      await rm(workspace, { recursive: true, force: true });
    }
  });

  test('the end of the desktop session (SIGTERM) keeps a key typed just before it', async () => {
    const workspace = await mkdtemp(join(tmpdir(), 'quorvel-closing-'));
    const app = await startApp();
    try {
      const { pageFile, editable } = await newPage(app, workspace);
      await editable.type(' ended');
      process.kill(await appPid(app), 'SIGTERM');
      await app.waitForExit();
      const blocks = JSON.parse(await readFile(pageFile, 'utf8'));
      assert.equal(blocks[1].content[0].text, 'draft ended');
    } finally {
      await app.quit();
      await rm(workspace, { recursive: true, force: true });
    }
  });
});
