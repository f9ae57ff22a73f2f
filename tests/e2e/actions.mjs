// What a user does in the app, as the suites share it: right clicks, keys, the top bar's menus, and
// reading texts the driver's own element text leaves empty (buttons holding blocks).
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { waitFor } from './harness.mjs';
import { withControl } from './keys.mjs';

export function textsOf(app, css) {
  return app.execute(`return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent)`, [css]);
}

/** Opens the workspace from the welcome screen, answering the folder dialog with its path. */
export async function openWorkspaceFromWelcome(app, workspace) {
  await app.waitForElement('.welcome');
  await app.answerDialogs(workspace);
  await app.click('.welcome .open-workspace');
}

/**
 * Writes a workspace folder in the core's own format: a manifest listing the pages at the top of the tree,
 * and one file per page holding its blocks.
 */
export async function writeWorkspace(folder, pages) {
  await mkdir(join(folder, 'pages'), { recursive: true });
  const nodes = pages.map(({ id, title }) => ({ id, title, kind: 'page', children: [] }));
  await writeFile(join(folder, 'manifest.json'), JSON.stringify({ version: 1, pages: nodes }, null, 2));
  for (const page of pages) await writeFile(join(folder, 'pages', `${page.id}.json`), JSON.stringify(page.blocks));
}

/**
 * Opens a page from the tree and waits until a new editor shows its last block. Opening the page that is
 * already open makes a new editor too: the old one's blocks are marked first, so the wait ends only when
 * the new editor has drawn the page.
 */
export async function openPageInNewEditor(app, page) {
  await app.execute(`document.querySelectorAll('.bn-editor').forEach((editor) => { editor.lvStale = true; })`);
  await (await app.waitForElement(`.tree-row[data-id="${page.id}"]`)).click();
  await waitFor(
    () =>
      app.execute(
        `return [...document.querySelectorAll('.bn-block[data-id="' + arguments[0] + '"]')].some((block) => !block.closest('.bn-editor')?.lvStale)`,
        [page.blocks.at(-1).id],
      ),
    { what: `the page ${page.id} drawn by a new editor` },
  );
}

/** A right click at an offset from an origin: an element's reference, or 'viewport'. */
export async function rightClickAt(app, origin, x, y) {
  await app.session.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin, x, y },
        { type: 'pointerDown', button: 2 },
        { type: 'pointerUp', button: 2 },
      ],
    },
  ]);
  await app.session.releaseActions();
}

export function rightClick(app, element) {
  return rightClickAt(app, element.toJSON(), 0, 0);
}

/** Presses and releases each key in turn. */
export async function pressKeys(app, ...keys) {
  await app.session.performActions([
    { type: 'key', id: 'keyboard', actions: keys.flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]) },
  ]);
  await app.session.releaseActions();
}

/** Opens a menu of the top bar ("file" or "view") and picks the entry whose text starts with `label`. */
export async function clickTopBarEntry(app, menu, label) {
  await app.click(`.tb-ctl[data-menu="${menu}"]`);
  const entry = await waitFor(
    () =>
      app.execute(
        `return [...document.querySelectorAll('.tb-menu-item')].find((el) => el.textContent.startsWith(arguments[0])) ?? null`,
        [label],
      ),
    { what: `the menu entry ${label}` },
  );
  await entry.click();
}

/** Picks "Import folder" in the sidebar's Import menu. */
export async function importFolderFromSidebar(app) {
  await app.click('.tree-actions .import-button');
  await app.click('.import-menu .import-folder');
}

/**
 * Puts text on the system clipboard the way a user copies it: selected in a text field (plain text only)
 * or in page content outside the editor (plain text and HTML), then Ctrl+C.
 */
export async function copyToClipboard(app, value, { html = false } = {}) {
  await app.execute(
    `const [value, html] = arguments;
     const holder = document.createElement(html ? 'pre' : 'textarea');
     holder.className = 'clipboard-source';
     if (html) holder.textContent = value; else holder.value = value;
     document.body.appendChild(holder);
     if (html) {
       const range = document.createRange();
       range.selectNodeContents(holder);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
     } else {
       holder.focus();
       holder.select();
     }`,
    [value, html],
  );
  await withControl(app, 'c');
  await app.execute(`document.querySelector('.clipboard-source').remove()`);
}

/** Starts collecting the page's script errors and unhandled rejections; `scriptErrors` reads them. */
export function collectScriptErrors(app) {
  return app.execute(
    `window.suiteErrors = [];
     addEventListener('error', (event) => window.suiteErrors.push(String(event.message)));
     addEventListener('unhandledrejection', (event) => window.suiteErrors.push(String(event.reason?.message ?? event.reason)));`,
  );
}

/** The script errors of the page since `collectScriptErrors`. */
export function scriptErrors(app) {
  return app.execute('return window.suiteErrors ?? []');
}

/**
 * For a page script: a function that answers the top of each line of a code element's text, from the box of its
 * first character, or null for an empty line; in the pixels the page gives boxes in.
 */
export const CODE_LINE_TOPS = `(code) => {
  const tops = [];
  let lineStart = true;
  const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (let i = 0; i < node.data.length; i++) {
      if (node.data[i] === '\\n') { if (lineStart) tops.push(null); lineStart = true; continue; }
      if (!lineStart) continue;
      lineStart = false;
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      // A character after a line break also has an empty box at the end of the row above.
      tops.push([...range.getClientRects()].filter((r) => r.width > 0).at(-1).top);
    }
  }
  if (lineStart) tops.push(null);
  return tops;
}`;
