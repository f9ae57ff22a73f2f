// A workspace whose manifest is damaged does not open: the error bar says which file of which workspace could
// not be read, in the window's language, with the reader's detail after it, and the open workspace stays.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickTopBarEntry, openWorkspaceFromWelcome, textsOf } from './actions.mjs';

const DAMAGED = '{\n  "version": 1,\n';

describe('a workspace that cannot be read', () => {
  let app;
  let root;
  let good;
  let damaged;

  before(async () => {
    root = await mkdtemp(join(tmpdir(), 'quorvel-open-failure-'));
    good = join(root, 'Good');
    damaged = join(root, 'Damaged');
    await mkdir(damaged, { recursive: true });
    await writeFile(join(damaged, 'manifest.json'), DAMAGED);
    app = await startApp();
    await openWorkspaceFromWelcome(app, good);
    await app.waitForElement('.select-page');
  });

  after(async () => {
    await app?.quit();
    await rm(root, { recursive: true, force: true });
  });

  // The reader's own detail, as the core gives it.
  async function readerDetail() {
    const detail = await app.invoke('open_workspace', { path: damaged }).then(
      () => assert.fail('the damaged workspace opened'),
      (error) => error.text,
    );
    assert.match(detail, / at line \d+ column \d+$/);
    return detail;
  }

  async function errorBar(language) {
    const bar = await waitFor(async () => (await textsOf(app, '.error-bar'))[0] ?? false, { what: 'the error bar' });
    if (process.env.QUORVEL_SCREENSHOTS) {
      await writeFile(join(process.env.QUORVEL_SCREENSHOTS, `open-failure-${language}.png`), await app.session.screenshot());
    }
    return bar;
  }

  test('chosen from the File menu: the file and the workspace are named, and the open workspace stays', async () => {
    const detail = await readerDetail();
    await app.answerDialogs(damaged);
    await clickTopBarEntry(app, 'file', 'Open workspace folder');
    assert.equal(
      await errorBar('en'),
      `The file manifest.json of the workspace ${damaged} could not be read: ${detail} (click to dismiss)`,
    );
    assert.ok(await app.find('.select-page'));
    assert.equal(await readFile(join(damaged, 'manifest.json'), 'utf8'), DAMAGED);
  });

  test('tried again at the next start in a German window: the text is German', async () => {
    const detail = await readerDetail();
    // The folder chosen last is tried again at the start, in the language now set.
    await app.execute(
      `const settings = JSON.parse(localStorage.getItem('lv2:settings') ?? '{}');
       localStorage.setItem('lv2:settings', JSON.stringify({ ...settings, language: 'de' }));
       location.reload();`,
    );
    await app.waitForElement('.welcome', { timeout: 60000 });
    assert.equal(
      await errorBar('de'),
      `Die Datei manifest.json des Workspace ${damaged} konnte nicht gelesen werden: ${detail} (zum Ausblenden klicken)`,
    );
    assert.equal(await readFile(join(damaged, 'manifest.json'), 'utf8'), DAMAGED);
  });
});
