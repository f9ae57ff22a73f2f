// What the window does under a window manager: maximized and full-screen states kept between starts,
// restoring to the size it had, moving with the pointer from a press in the page, and a second start bringing a minimized
// window back with the focus.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  activeWindow, appEnvironment, binary, managedWindows, sleep, startApp, startWindowManager, waitFor, windowStateFile, windowStates,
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

  test('a window in full screen comes back in full screen and leaves it at its earlier size', async () => {
    const app = await startApp();
    try {
      const toggleFullScreen = async () => {
        const id = await theWindow();
        await run('xdotool', ['windowactivate', '--sync', id]);
        await run('xdotool', ['key', 'F11']);
        return id;
      };
      const inFullScreen = async () => (await windowStates(await theWindow())).includes('_NET_WM_STATE_FULLSCREEN');
      await toggleFullScreen();
      await waitFor(inFullScreen, { what: 'full screen' });
      await app.restart();
      await waitFor(inFullScreen, { what: 'full screen after the restart' });
      assert.equal(JSON.parse(await readFile(windowStateFile(app.folders), 'utf8')).main.fullscreen, true);
      assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), await app.execute('return [screen.width, screen.height]'));
      await toggleFullScreen();
      await waitFor(async () => !(await inFullScreen()), { what: 'the end of full screen' });
      await waitFor(async () => (await app.execute('return innerWidth')) === 1150, { what: 'the earlier size' });
      assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), [1150, 760]);
    } finally {
      await app.quit();
    }
  });

  test('start-dragging from a press in the page moves the window with the pointer', async () => {
    const app = await startApp();
    try {
      await app.session.setWindowRect({ x: 100, y: 100 });
      await waitFor(async () => (await app.session.windowRect()).x === 100, { what: 'the window to move into place' });
      const before = await app.session.windowRect();
      // As the top bar does: a press on it asks the host to move the window.
      await app.execute(
        `window.__drags = 0;
         document.addEventListener('mousedown', () => {
           window.__drags++;
           fetch('ipc://localhost/host/start_dragging', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
         });`,
      );
      await run('xdotool', ['mousemove', '--sync', '400', '400', 'mousedown', '1']);
      await waitFor(async () => (await app.execute('return __drags')) === 1, { what: 'the press to reach the page' });
      await sleep(300);
      await run('xdotool', ['mousemove', '--sync', '450', '430']);
      await run('xdotool', ['mousemove', '--sync', '500', '460']);
      await run('xdotool', ['mouseup', '1']);
      await waitFor(async () => (await app.session.windowRect()).x !== before.x, { what: 'the window to move' });
      assert.deepEqual(await app.session.windowRect(), { ...before, x: before.x + 100, y: before.y + 60 });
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
