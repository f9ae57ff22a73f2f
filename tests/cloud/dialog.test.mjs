// The cloud backups dialog of the real program against the cloud peers: the sign-in through the desktop's
// default browser (a small browser of this test's own, registered for http and https in the app's XDG
// folders), back up, restore into a chosen folder, delete, sign out; and the faults a user meets: the
// service down, a refused token, a browser that never comes back, a restore folder that cannot be written.
//
// Run by tests/suites/cloud.sh against a build whose cloud constants point at its peers. The backup
// service is this test's own child, so that it can be stopped and started again with other settings.
import assert from 'node:assert/strict';
import { chmod, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { clickTopBarEntry, pressKeys, textsOf } from '../e2e/actions.mjs';
import { makeFolders, startApp, waitFor } from '../e2e/harness.mjs';
import { registerBrowser, startService, stopService } from './dialogPeers.mjs';

const ESCAPE = '\uE00C';

async function openCloudDialog(app) {
  await clickTopBarEntry(app, 'file', 'Cloud backups…');
  return app.waitForElement('.cloud-dialog');
}

async function closeCloudDialog(app) {
  await app.click('.cloud-close');
  await waitFor(async () => (await app.findAll('.cloud-dialog')).length === 0, { what: 'the cloud dialog to close' });
}

// The dialog's buttons with their labels and whether they can be used.
function dialogButtons(app) {
  return app.execute(`
    return [...document.querySelectorAll('.cloud-dialog [data-slot="dialog-body"] button')]
      .map((b) => [b.className.match(/(cloud|backup)-[a-z-]+/)?.[0], b.textContent, b.disabled]);`);
}

function dialogError(app) {
  return app.execute('return document.querySelector(".cloud-dialog .cloud-error")?.textContent ?? null');
}

async function waitForError(app, what) {
  return waitFor(() => dialogError(app), { what, timeout: 60000 });
}

// Waits until no action runs: every button of the body can be used again (back up needs a workspace).
function idle(app) {
  return waitFor(
    async () => {
      const buttons = await dialogButtons(app);
      return buttons.length > 0 && buttons.every(([, , disabled]) => !disabled) ? buttons : false;
    },
    { what: 'the dialog to be idle', timeout: 60000 },
  );
}

function backupRows(app) {
  return app.execute(`
    return [...document.querySelectorAll('.cloud-dialog .backup-row')].map((row) => ({
      blob: row.dataset.name,
      name: row.querySelector('.backup-name').textContent,
      meta: row.querySelector('.backup-meta').textContent,
    }));`);
}

// The zoom setting, in effect after a restart; the sign-in stays in the keyring.
async function setZoom(app, zoom) {
  const current = await app.execute(`return getComputedStyle(document.querySelector('.app')).zoom`);
  if (current === String(zoom / 100)) return;
  await app.execute(
    `const settings = JSON.parse(localStorage.getItem('lv2:settings') ?? '{}');
     localStorage.setItem('lv2:settings', JSON.stringify({ ...settings, zoom: arguments[0] }));`,
    [zoom],
  );
  await app.restart();
  await app.waitForElement('.editor-wrap', { timeout: 30000 });
  await waitFor(async () => (await app.execute(`return getComputedStyle(document.querySelector('.app')).zoom`)) === String(zoom / 100), {
    what: `the zoom of ${zoom} %`,
  });
}

async function manifestText(workspace) {
  return readFile(join(workspace, 'manifest.json'), 'utf8');
}

describe('the cloud backups dialog', () => {
  let app;
  let backupService;
  let setBrowserMode;
  let scratch;
  let workspace;

  before(async () => {
    scratch = await mkdtemp(join(tmpdir(), 'quorvel-cloud-dialog-'));
    workspace = join(scratch, 'Field notes');
    await mkdir(workspace);
    backupService = await startService();
    const folders = await makeFolders();
    setBrowserMode = await registerBrowser(folders);
    app = await startApp({ folders });
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    await app.waitForElement('.select-page .create-page');
    await app.click('.select-page .create-page');
    await app.waitForElement('.editor-wrap');
    await waitFor(async () => JSON.parse(await manifestText(workspace)).pages.length === 1, { what: 'the page to be saved' });
  });
  after(async () => {
    await app?.quit();
    await stopService(backupService);
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  test('signed out, a browser that never comes back ends the sign-in with the core\'s text', async () => {
    await openCloudDialog(app);
    const button = await app.waitForElement('.cloud-sign-in');
    assert.equal(await button.text(), 'Sign in / Register');
    await setBrowserMode('ignore');
    await button.click();
    await waitFor(async () => (await textsOf(app, '.cloud-sign-in'))[0] === 'Waiting for browser…', { what: 'the wait' });
    assert.equal(await waitForError(app, 'the sign-in to time out'), 'login timed out — no response from the browser');
    assert.deepEqual(await idle(app), [['cloud-sign-in', 'Sign in / Register', false]]);
  });

  test('signing in through the default browser shows the account and an empty list', async () => {
    await setBrowserMode('consent');
    await app.click('.cloud-sign-in');
    await app.waitForElement('.cloud-dialog .cloud-account', { timeout: 60000 });
    const account = await app.invoke('cloud_account');
    assert.equal(await app.text('.cloud-account'), `Signed in as ${account.email || account.name}`);
    assert.equal(await dialogError(app), null, 'the error of the earlier attempt is cleared');
    await app.waitForElement('.cloud-empty');
    assert.equal(await app.text('.cloud-empty'), 'No backups yet.');
    await idle(app);
  });

  test('"Back up now" adds one entry with its name, date and size', async () => {
    await app.click('.cloud-backup');
    const rows = await waitFor(async () => {
      const found = await backupRows(app);
      return found.length === 1 ? found : false;
    }, { what: 'the new backup', timeout: 60000 });
    assert.equal(rows[0].name, 'Field notes');
    // An English local date and time (ICU may put a narrow space before the AM or PM), then the size.
    assert.match(rows[0].meta, /^\d{1,2}\/\d{1,2}\/\d{4}, \d{1,2}:\d{2}:\d{2}\s[AP]M · \d+ KB$/u);
    assert.equal(await app.text('.cloud-backup'), 'Back up now');
    await idle(app);
  });

  test('a restore puts the backup into a chosen folder and opens it as the first recent workspace', async () => {
    const parent = join(scratch, 'restored');
    await mkdir(parent);
    const [row] = await backupRows(app);
    await app.answerDialogs(parent);
    await app.click('.backup-restore');
    const restoredPath = join(parent, basename(row.blob).replace(/\.zip$/, ''));
    await waitFor(async () => (await app.execute('return localStorage.getItem("lv2:workspace")')) === restoredPath, {
      what: 'the restored workspace to open',
      timeout: 60000,
    });
    assert.equal((await app.findAll('.cloud-dialog')).length, 0, 'the dialog closes for the restored workspace');
    const recent = JSON.parse(await app.execute('return localStorage.getItem("lv2:workspaces")'));
    assert.equal(recent[0].path, restoredPath);
    assert.deepEqual(JSON.parse(await manifestText(restoredPath)), JSON.parse(await manifestText(workspace)));
    const request = (await app.dialogRequests()).at(-1);
    assert.equal(request.title, 'Choose where to put the restored workspace');
    assert.equal(request.directory, true);
    // Back to the workspace the backup was made of.
    await app.answerDialogs(workspace);
    await clickTopBarEntry(app, 'file', 'Open workspace folder…');
  });

  test('a restore folder that cannot be written shows the core\'s text and changes nothing', async () => {
    await waitFor(async () => (await app.execute('return localStorage.getItem("lv2:workspace")')) === workspace, { what: 'the workspace' });
    const before = await manifestText(workspace);
    // Permissions do not stop root, who runs the suite on a fresh machine; /proc takes no new folders.
    let locked = '/proc';
    if (process.getuid() !== 0) {
      locked = join(scratch, 'locked');
      await mkdir(locked);
      await chmod(locked, 0o555);
    }
    const listedBefore = await readdir(locked);
    await openCloudDialog(app);
    const [row] = await waitFor(async () => {
      const rows = await backupRows(app);
      return rows.length === 1 ? rows : false;
    }, { what: 'the backup', timeout: 30000 });
    await idle(app);
    await app.answerDialogs(locked);
    await app.click('.backup-restore');
    const shown = await waitForError(app, 'the failed restore');
    assert.ok(shown.length > 0);
    assert.deepEqual(await idle(app), [
      ['cloud-refresh', '', false],
      ['cloud-backup', 'Back up now', false],
      ['backup-restore', 'Restore', false],
      ['backup-delete', '', false],
    ]);
    assert.equal((await readdir(locked)).includes(basename(row.blob).replace(/\.zip$/, '')), false);
    if (locked !== '/proc') assert.deepEqual(await readdir(locked), listedBefore);
    assert.equal(await manifestText(workspace), before);
    assert.equal(await app.execute('return localStorage.getItem("lv2:workspace")'), workspace);
  });

  test('delete asks first; Escape closes only the question; confirming removes the backup', async () => {
    const [row] = await backupRows(app);
    await app.click('.backup-delete');
    await app.waitForElement('.confirm-dialog');
    const date = row.meta.split(' · ')[0];
    assert.equal(
      await app.text('.confirm-dialog p'),
      `Permanently delete the backup "${row.name}" from ${date}?\nThis cannot be undone.`,
    );
    await pressKeys(app, ESCAPE);
    await waitFor(async () => (await app.findAll('.confirm-dialog')).length === 0, { what: 'the question to close' });
    assert.equal((await app.findAll('.cloud-dialog')).length, 1, 'the dialog stays open');
    assert.equal((await backupRows(app)).length, 1);

    await app.click('.backup-delete');
    await app.click('.confirm-dialog .confirm-ok');
    await app.waitForElement('.cloud-empty', { timeout: 60000 });
    assert.deepEqual(await app.invoke('cloud_list_backups'), { names: [], sizes: [], lastModified: [] });
    await idle(app);
  });

  test('the service down: its failure shows as the core\'s text and the buttons come back', async () => {
    const before = await manifestText(workspace);
    await stopService(backupService);
    await app.click('.cloud-backup');
    const shown = await waitForError(app, 'the failed backup');
    await idle(app);
    // The text is the core's own, unchanged: the same call from the page fails with the same text (but
    // for the milliseconds the client took to give up).
    assert.match(shown, /^error sending request: /);
    const millis = (text) => text.replace(/after \d+ ms/, 'after … ms');
    await assert.rejects(app.invoke('cloud_list_backups'), (error) => millis(error.text) === millis(shown));
    assert.equal(await manifestText(workspace), before);
  });

  test('a refused token shows the service\'s status', async () => {
    backupService = await startService('00000000-0000-4000-8000-000000000000');
    await app.click('.cloud-refresh');
    assert.equal(await waitForError(app, 'the refused list'), 'backup service: HTTP 401 Unauthorized');
    await idle(app);
    await stopService(backupService);
    backupService = await startService();
    await app.click('.cloud-refresh');
    await waitFor(async () => (await dialogError(app)) === null, { what: 'the refresh to clear the error', timeout: 30000 });
    await closeCloudDialog(app);
  });

  test('a list of many backups draws only the rows in view and scrolls to its last one, also zoomed', async () => {
    const LISTED = 10000;
    await stopService(backupService);
    backupService = await startService(undefined, { listed: LISTED });
    for (const zoom of [100, 125]) {
      await setZoom(app, zoom);
      if (zoom === 100) await openCloudDialog(app);
      else {
        // Presses go through the page: the driver's own clicks miss what the zoomed root draws.
        await app.execute(`document.querySelector('.tb-ctl[data-menu="file"]').click()`);
        await app.execute(`[...document.querySelectorAll('.tb-menu-item')].find((el) => el.textContent.startsWith('Cloud backups')).click()`);
        await app.waitForElement('.cloud-dialog');
      }
      const first = await waitFor(async () => {
        const rows = await backupRows(app);
        return rows.length > 0 ? rows : false;
      }, { what: 'the long list', timeout: 60000 });
      assert.deepEqual(first.slice(0, 2).map((row) => row.name), ['Listed 1', 'Listed 2']);
      assert.ok(first.length < 60, `${first.length} rows are in the document`);
      await app.keepScreenshot(`cloud-dialog-many-top-${zoom}`);

      await app.execute(`const body = document.querySelector('.cloud-dialog [data-slot="dialog-body"]'); body.scrollTop = body.scrollHeight;`);
      const last = `Listed ${LISTED}`;
      await waitFor(async () => (await backupRows(app)).some((row) => row.name === last), { what: 'the last row' });
      // The last row lies whole in the body's view, the rows before it in order, 58 px (a row and its gap) apart
      // in the page's own pixels, which boxes inside the zoomed root count in.
      const shown = await app.execute(`
        const body = document.querySelector('.cloud-dialog [data-slot="dialog-body"]').getBoundingClientRect();
        const rows = [...document.querySelectorAll('.cloud-dialog .backup-row')]
          .map((row) => ({ name: row.querySelector('.backup-name').textContent, box: row.getBoundingClientRect() }))
          .sort((a, b) => a.box.top - b.box.top);
        const end = rows.at(-1);
        return {
          names: rows.slice(-3).map((row) => row.name),
          strides: rows.slice(1).map((row, i) => row.box.top - rows[i].box.top),
          inView: end.box.top >= body.top && end.box.bottom <= body.bottom + 0.5,
        };`);
      assert.deepEqual(shown.names, [`Listed ${LISTED - 2}`, `Listed ${LISTED - 1}`, last]);
      assert.ok(shown.strides.every((stride) => Math.abs(stride - 58) < 1), `row strides ${shown.strides}`);
      assert.ok(shown.inView, 'the last row is whole in view');
      await app.keepScreenshot(`cloud-dialog-many-end-${zoom}`);

      // The last row's delete asks about that backup.
      await app.execute(`[...document.querySelectorAll('.cloud-dialog .backup-row')].find((row) => row.querySelector('.backup-name').textContent === arguments[0]).querySelector('.backup-delete').click()`, [last]);
      await app.waitForElement('.confirm-dialog');
      assert.match(await app.text('.confirm-dialog p'), new RegExp(`^Permanently delete the backup "${last}" from `));
      await pressKeys(app, ESCAPE);
      await waitFor(async () => (await app.findAll('.confirm-dialog')).length === 0, { what: 'the question to close' });
      await app.execute(`document.querySelector('.cloud-close').click()`);
      await waitFor(async () => (await app.findAll('.cloud-dialog')).length === 0, { what: 'the cloud dialog to close' });
    }
    await setZoom(app, 100);
    await stopService(backupService);
    backupService = await startService();
  });

  test('"Sign out" in the settings ends the sign-in; the cloud dialog then shows the signed-out view', async () => {
    await clickTopBarEntry(app, 'file', 'Settings…');
    const tab = await waitFor(
      () =>
        app.execute(
          `return [...document.querySelectorAll('[data-slot="tabs-trigger"]')].find((el) => el.textContent === 'Account') ?? null`,
        ),
      { what: 'the Account tab' },
    );
    await tab.click();
    const signOut = await app.waitForElement('.sign-out', { timeout: 30000 });
    await signOut.click();
    await app.waitForElement('.sign-in');
    assert.equal(await app.invoke('cloud_account'), null);
    await app.click('.settings-done');
    await openCloudDialog(app);
    await app.waitForElement('.cloud-sign-in');
    // The view stays signed out once the account has been read.
    await new Promise((done) => setTimeout(done, 500));
    assert.equal((await app.findAll('.cloud-account')).length, 0);
  });
});
