// The confirm dialog and the paste prompt in the smallest window at the zooms other than 100 %: like the
// dialog panels, each keeps 48 of the zoomed page's own pixels from the window's edges and is as wide as
// it is drawn at 100 % where that fits. Viewport units inside the zoomed root are divided by the zoom
// already, and rem follows the unzoomed document, so limits written with either of those went wrong.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { openWorkspaceFromWelcome, pressKeys } from './actions.mjs';
import { startApp, waitFor } from './harness.mjs';
import { ESCAPE, withControl } from './keys.mjs';

const PAGE = '5d0c1e20-0000-4000-8000-000000000001';
const BINNED = '5d0c1e20-0000-4000-8000-000000000002';

async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'));
  const page = (id, title) => ({ id, title, kind: 'page', children: [] });
  const manifest = {
    version: 1,
    pages: [page(PAGE, 'Notes')],
    trash: [{ node: page(BINNED, 'Old'), parentId: null, index: 1, deletedAt: 1765000000000 }],
  };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
  const blocks = [
    { id: 'z-title', type: 'heading', props: { level: 1 }, content: [{ type: 'text', text: 'Notes', styles: {} }], children: [] },
    { id: 'z-empty', type: 'paragraph', props: {}, content: [], children: [] },
  ];
  await writeFile(join(folder, 'pages', `${PAGE}.json`), JSON.stringify(blocks));
}

/**
 * The panel's limits and width in the root's units, what they should be, and whether its content scrolls.
 * Boxes inside the zoomed root count in its units, in which the window is innerWidth / zoom wide.
 */
function measure(app, selector, widest) {
  return app.execute(
    `const [selector, widest] = arguments;
     const panel = document.querySelector(selector);
     const zoom = parseFloat(getComputedStyle(document.querySelector('.app')).zoom);
     const style = getComputedStyle(panel);
     const room = { width: innerWidth / zoom - 48, height: innerHeight / zoom - 48 };
     return {
       shown: {
         maxWidth: Math.round(parseFloat(style.maxWidth)),
         maxHeight: Math.round(parseFloat(style.maxHeight)),
         width: Math.round(panel.getBoundingClientRect().width),
         scrolls: panel.scrollHeight > panel.clientHeight,
       },
       expected: {
         maxWidth: Math.round(room.width),
         maxHeight: Math.round(room.height),
         width: Math.round(Math.min(widest, room.width)),
         scrolls: false,
       },
     };`,
    [selector, widest],
  );
}

describe('the prompts in a zoomed window', () => {
  let app;
  let workspace;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-zoomed-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${PAGE}"]`);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  for (const zoom of [160, 80]) {
    test(`at ${zoom} % the confirm dialog and the paste prompt keep their width and stay inside the window`, async () => {
      await app.execute(
        `const settings = JSON.parse(localStorage.getItem('lv2:settings') ?? '{}');
         localStorage.setItem('lv2:settings', JSON.stringify({ ...settings, zoom: arguments[0], mdPasteBehavior: 'ask' }));`,
        [zoom],
      );
      await app.restart();
      await app.waitForElement(`.tree .tree-row[data-id="${PAGE}"]`);
      await app.session.setWindowRect({ width: 720, height: 480 });
      await waitFor(async () => (await app.execute('return [innerWidth, innerHeight].join()')) === '720,480', { what: 'the smallest window' });
      await waitFor(async () => (await app.execute(`return getComputedStyle(document.querySelector('.app')).zoom`)) === String(zoom / 100), {
        what: `the zoom of ${zoom} %`,
      });
      // Presses go through the page: the driver's own clicks miss what the zoomed root draws.
      await app.execute(`if (!document.querySelector('.bin-empty')) document.querySelector('.bin-head').click()`);
      await app.execute(`document.querySelector('.bin-empty').click()`);
      await app.waitForElement('.confirm-dialog');
      const dialog = await measure(app, '.confirm-dialog', 380);
      assert.deepEqual(dialog.shown, dialog.expected, 'the confirm dialog');
      await pressKeys(app, ESCAPE);
      await waitFor(async () => (await app.findAll('.confirm-dialog')).length === 0, { what: 'the dialog to close' });

      // Markdown copied from a text field, pasted into the page's empty paragraph.
      await app.execute(`document.querySelector('.tree .tree-row[data-id="${PAGE}"]').click()`);
      const empty = '.bn-editor [data-id="z-empty"] .bn-inline-content';
      await app.waitForElement(empty, { timeout: 20000 });
      await app.execute(
        `const holder = document.createElement('textarea');
         holder.className = 'clipboard-source';
         holder.value = '# Title\\n\\n- one\\n- two';
         document.body.appendChild(holder);
         holder.focus();
         holder.select();`,
      );
      await withControl(app, 'c');
      await app.execute(
        `document.querySelector('.clipboard-source').remove();
         const element = document.querySelector(arguments[0]);
         element.closest('.bn-editor').focus();
         const range = document.createRange();
         range.selectNodeContents(element);
         getSelection().removeAllRanges();
         getSelection().addRange(range);`,
        [empty],
      );
      await withControl(app, 'v');
      await app.waitForElement('.paste-prompt-panel');
      const prompt = await measure(app, '.paste-prompt-panel', 360);
      assert.deepEqual(prompt.shown, prompt.expected, 'the paste prompt');
      await pressKeys(app, ESCAPE);
      await waitFor(async () => (await app.findAll('.paste-prompt')).length === 0, { what: 'the prompt to close' });
    });
  }
});
