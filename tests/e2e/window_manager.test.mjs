// What the window does under a window manager: maximized state kept between starts, restoring to the
// size it had, and a second start bringing a minimized window back with the focus.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  activeWindow, appEnvironment, binary, managedWindows, startApp, startWindowManager, waitFor, windowStateFile, windowStates,
} from './harness.mjs';

const run = promisify(execFile);
const MAXIMIZED = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];

async function theWindow() {
  return waitFor(async () => {
    const windows = await managedWindows('Quorvel Docs');
    return windows.length === 1 ? windows[0] : null;
  }, { what: 'one managed window "Quorvel Docs"' });
}

async function isMaximized(id) {
  const states = await windowStates(id);
  return MAXIMIZED.every((state) => states.includes(state));
}

describe('under a window manager', () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await stopWindowManager?.();
  });

  test('a maximized window comes back maximized and restores to its earlier size', async () => {
    const app = await startApp();
    try {
      const size = await app.execute('return [innerWidth, innerHeight]');
      assert.deepEqual(size, [1150, 760]);
      assert.equal(await app.invoke('host/toggle_maximize'), null);
      await waitFor(async () => isMaximized(await theWindow()), { what: 'the window to be maximized' });
      await app.restart();
      await waitFor(async () => isMaximized(await theWindow()), { what: 'the window to come back maximized' });
      const saved = JSON.parse(await readFile(windowStateFile(app.folders), 'utf8'));
      assert.equal(saved.main.maximized, true);
      assert.deepEqual([saved.main.width, saved.main.height], size);
      assert.equal(await app.invoke('host/toggle_maximize'), null);
      await waitFor(async () => !(await isMaximized(await theWindow())), { what: 'the window to be restored' });
      await waitFor(async () => {
        const now = await app.execute('return [innerWidth, innerHeight]');
        return now[0] === size[0] && now[1] === size[1];
      }, { what: 'the earlier size' });
    } finally {
      await app.quit();
    }
  });

  test('a second start brings the minimized window back and gives it the focus', async () => {
    const app = await startApp();
    try {
      const id = await theWindow();
      const pageState = () => app.execute('return [document.visibilityState, document.hasFocus()]');
      // A real minimize through the window manager (the driver's own minimize only hides the window).
      await run('xdotool', ['windowminimize', id]);
      await waitFor(async () => (await pageState())[0] === 'hidden', { what: 'the window to be minimized' });
      const second = spawn(binary, ['--automation', '/some/folder'], { env: appEnvironment(app.folders), stdio: 'ignore' });
      const exit = await new Promise((done) => second.once('exit', (code, signal) => done({ code, signal })));
      assert.deepEqual(exit, { code: 0, signal: null });
      await waitFor(async () => {
        const [visibility, focused] = await pageState();
        return visibility === 'visible' && focused;
      }, { what: 'the window to leave the minimized state with the focus' });
      assert.equal(await activeWindow(), Number(id));
      assert.deepEqual(await managedWindows('Quorvel Docs'), [id]);
    } finally {
      await app.quit();
    }
  });
});
