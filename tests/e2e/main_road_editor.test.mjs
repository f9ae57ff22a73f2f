// The block editor in the real app: the superscript button of the formatting toolbar and Ctrl+A from
// inside a nested list item.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { openWorkspaceFromWelcome } from './actions.mjs';
import { CONTROL, ENTER, TAB } from './keys.mjs';

// Selects the characters [start, end) of the inline content of the n-th block, as a drag would.
function selectText(app, blockIndex, start, end) {
  return app.execute(
    `const [index, start, end] = arguments;
     const content = document.querySelectorAll('.bn-editor .bn-inline-content')[index];
     const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
     let offset = 0, node, range = document.createRange(), from = null;
     while ((node = walker.nextNode())) {
       const length = node.data.length;
       if (from === null && start <= offset + length) { range.setStart(node, start - offset); from = node; }
       if (from !== null && end <= offset + length) { range.setEnd(node, end - offset); break; }
       offset += length;
     }
     content.closest('.bn-editor').focus();
     getSelection().removeAllRanges();
     getSelection().addRange(range);
     document.dispatchEvent(new Event('selectionchange'));`,
    [blockIndex, start, end],
  );
}

describe('the block editor', () => {
  let app;
  let workspace;
  let pageFile;

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-editor-'));
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await (await app.waitForElement('.select-page .create-page')).click();
    const editable = await waitFor(() => app.execute(`return document.activeElement?.closest('.bn-editor') ?? null`), {
      what: 'the new page to take the focus',
    });
    await editable.type(`Notes${ENTER}water is h2o`);
    const manifest = await waitFor(async () => {
      const current = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
      return current.pages[0]?.title === 'Notes' ? current : false;
    }, { what: 'the page to be saved' });
    pageFile = join(workspace, 'pages', `${manifest.pages[0].id}.json`);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('the superscript button sets the style on the selection, shows it as on, and takes it off', async () => {
    await selectText(app, 1, 10, 11);
    const button = await app.waitForElement('.bn-formatting-toolbar [data-test="superscript"]');
    await button.click();
    const saved = await waitFor(async () => {
      const blocks = JSON.parse(await readFile(pageFile, 'utf8'));
      return blocks[1].content.length === 3 ? blocks[1].content : false;
    }, { what: 'the superscript to be saved' });
    assert.deepEqual(saved, [
      { type: 'text', text: 'water is h', styles: {} },
      { type: 'text', text: '2', styles: { superscript: true } },
      { type: 'text', text: 'o', styles: {} },
    ]);
    assert.equal(await app.execute(`return document.querySelector('.bn-editor sup')?.textContent`), '2');

    await selectText(app, 1, 10, 11);
    const selected = await waitFor(
      () => app.execute(`const b = document.querySelector('.bn-formatting-toolbar [data-test="superscript"]'); return b && b.hasAttribute('data-selected')`),
      { what: 'the button to show the style as on' },
    );
    assert.equal(selected, true);
    await (await app.find('.bn-formatting-toolbar [data-test="superscript"]')).click();
    const plain = await waitFor(async () => {
      const blocks = JSON.parse(await readFile(pageFile, 'utf8'));
      return blocks[1].content.length === 1 ? blocks[1].content : false;
    }, { what: 'the superscript to be taken off' });
    assert.deepEqual(plain, [{ type: 'text', text: 'water is h2o', styles: {} }]);
  });

  test('Ctrl+A inside a nested list item selects the whole page', async () => {
    await selectText(app, 1, 12, 12);
    const editable = await app.find('.bn-editor');
    await editable.type(`${ENTER}- outer${ENTER}${TAB}inner`);
    await waitFor(() => app.execute(`return document.querySelectorAll('.bn-editor .bn-block-group .bn-block-group [data-content-type="bulletListItem"]').length === 1`), {
      what: 'the nested list item',
    });
    await editable.type(`${CONTROL}a${CONTROL}`);
    const selected = await app.execute(`return getSelection().toString()`);
    assert.ok(selected.startsWith('Notes'), `selection starts with the first block: ${JSON.stringify(selected)}`);
    assert.ok(selected.includes('water is h2o') && selected.trimEnd().endsWith('inner'), `selection: ${JSON.stringify(selected)}`);
  });
});
