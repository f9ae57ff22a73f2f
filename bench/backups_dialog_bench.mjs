// The cloud backups dialog of the real app with long lists of backups: the time from picking "Cloud backups…"
// until the first row is drawn, the window's longest pause meanwhile (gaps of a 10 ms timer in the page), the
// time to scroll to the last row, and the web process's resident memory before and after (aim: 100,000 rows
// open within 1 s under 300 MB). The list comes from the cloud tests' own backup service, which lists made-up
// backups after the stored ones. Reported, not asserted. It needs the cloud peers and the program built against
// them, which tests/suites/cloud.sh sets up; with QUORVEL_CLOUD_BENCH set to the list sizes it runs this instead
// of the dialog's test:
//   QUORVEL_CLOUD_BENCH="10000 100000" bash tests/suites/cloud.sh
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';

import { clickTopBarEntry } from '../tests/e2e/actions.mjs';
import { makeFolders, sleep, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { registerBrowser, startService, stopService } from '../tests/cloud/dialogPeers.mjs';
import { webProcessMemory } from './processes.mjs';

const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (SIZES.length === 0) SIZES.push(10000, 100000);

const TICKER = `
  window.__ticks = [];
  clearInterval(window.__ticker);
  window.__ticker = setInterval(() => window.__ticks.push(performance.now()), 10);
  return performance.now();`;

function longestGap(ticks, from, to) {
  let previous = from;
  let longest = 0;
  for (const tick of ticks) {
    if (tick <= from) continue;
    if (tick >= to) break;
    longest = Math.max(longest, tick - previous);
    previous = tick;
  }
  return Math.max(longest, to - previous);
}

const scratch = await mkdtemp(join(tmpdir(), 'quorvel-backups-bench-'));
const workspace = join(scratch, 'workspace');
await mkdir(workspace);
let backupService = await startService();
const folders = await makeFolders();
await registerBrowser(folders);
const app = await startApp({ folders });
try {
  await app.waitForElement('.welcome');
  await app.answerDialogs(workspace);
  await app.click('.welcome .open-workspace');
  await app.waitForElement('.select-page .create-page');
  await clickTopBarEntry(app, 'file', 'Cloud backups…');
  await (await app.waitForElement('.cloud-sign-in')).click();
  await app.waitForElement('.cloud-dialog .cloud-account', { timeout: 60000 });
  await app.click('.cloud-close');

  for (const listed of SIZES) {
    await stopService(backupService);
    backupService = await startService(undefined, { listed });
    await waitFor(async () => (await app.findAll('.cloud-dialog')).length === 0, { what: 'the dialog to close' });
    await sleep(1000);
    const before = await webProcessMemory(app.driver.pid, 'VmRSS');
    const load = loadavg()[0];
    const start = await app.execute(TICKER);
    await clickTopBarEntry(app, 'file', 'Cloud backups…');
    const shown = await waitFor(() => app.execute(`return document.querySelector('.backup-row') ? performance.now() : null`), {
      what: 'the first row',
      timeout: 600000,
      interval: 20,
    });
    await sleep(1000);
    const after = await webProcessMemory(app.driver.pid, 'VmRSS');
    const rows = await app.execute(`return document.querySelectorAll('.backup-row').length`);
    const scrolled = await app.execute(`
      const start = performance.now();
      const body = document.querySelector('.cloud-dialog [data-slot="dialog-body"]');
      body.scrollTop = body.scrollHeight;
      return new Promise((done) => {
        const check = () => [...document.querySelectorAll('.backup-name')].some((name) => name.textContent === arguments[0])
          ? done(performance.now() - start) : requestAnimationFrame(check);
        check();
      });`, [`Listed ${listed}`]);
    const { ticks } = await app.execute('return { ticks: window.__ticks }');
    console.log(
      `${String(listed).padStart(7)} backups: first row ${(shown - start).toFixed(0)} ms after the menu entry (the click included), ` +
        `longest window pause ${longestGap(ticks, start, shown).toFixed(0)} ms, ${rows} rows in the document, last row after ${scrolled.toFixed(0)} ms of scrolling; ` +
        `web process ${before.toFixed(0)} MiB before, ${after.toFixed(0)} MiB open; load average ${load.toFixed(2)}`,
    );
    await app.click('.cloud-close');
  }
} finally {
  await app.quit();
  await stopService(backupService);
  await rm(scratch, { recursive: true, force: true });
}
