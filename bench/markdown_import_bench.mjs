// A large Markdown file imported as one page in the real app, and how long the window's thread is held while
// it happens: a 10 ms timer in the page notes every gap between its ticks. The files are the pinned corpus of
// real documents no one here wrote (tests/corpus/markdown) repeated to 5 MB and to 50 MB; cmark-gfm reads the same
// text in the same run, and the import's time is given as a multiple of its time. Two phases count
// apart: the conversion (from the click on "One page" until the new page's node is in the tree, and until the
// app first reads the new page), then the editor opening
// the new page (until its first text is shown, and three seconds more), only for files up to
// QUORVEL_OPEN_LIMIT_MB (default 0). The floor is the longest gap of the idle window just before, in the same
// run, since other programs on the machine stretch every gap. The word "pathological" imports each of cmark's
// pathological inputs at 30,000 repetitions (bench/markdown_pathological.mjs) instead. Reported, not asserted.
// Run it with a display and a session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/markdown_import_bench.mjs [megabytes ... | pathological]     # default 5 50
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { clickTopBarEntry } from '../tests/e2e/actions.mjs';
import { sleep, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { PATHOLOGICAL } from './markdown_pathological.mjs';
import { webProcessMemory } from './processes.mjs';

const PATHOLOGICAL_ONLY = process.argv.includes('pathological');
const SIZES = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (SIZES.length === 0) SIZES.push(5, 50);
const REPETITIONS = 30000;
const FIRST_LINE = 'Imported handbook';
// The window is watched this long after the page is first shown, while the editor lays out the rest.
const SETTLE_MS = 3000;
// How long the idle window is watched for the floor.
const IDLE_MS = 5000;
// Larger pages are converted and saved but not opened: the editor takes many minutes over a page of 5 MB
// of Markdown, which is the long-pages work's to measure.
const OPEN_LIMIT_MB = Number(process.env.QUORVEL_OPEN_LIMIT_MB ?? 0);

function corpus() {
  const folder = fileURLToPath(new URL('../tests/corpus/markdown', import.meta.url));
  return readdirSync(folder)
    .filter((name) => name.endsWith('.md'))
    .sort()
    .map((name) => readFileSync(join(folder, name), 'utf8'));
}

/** cmark-gfm's time on the text, with the extensions the page format reads, in milliseconds. */
function cmarkTime(text) {
  const started = performance.now();
  execFileSync('cmark-gfm', ['-e', 'table', '-e', 'strikethrough', '-e', 'autolink', '-e', 'tasklist'], { input: text, maxBuffer: 1 << 30 });
  return performance.now() - started;
}

const HEADING = `# ${FIRST_LINE}\n\n`;

function documentOf(megabytes, files) {
  const parts = [HEADING];
  let length = parts[0].length;
  for (let index = 0; length < megabytes * 1024 * 1024; index++) {
    const text = `${files[index % files.length].trimEnd()}\n\n`;
    parts.push(text);
    length += text.length;
  }
  return parts.join('');
}

// Notes every tick of a 10 ms timer at its time since the epoch, so the gaps can be cut at given moments, and
// holds the page's first read after the import until it is let go: the conversion and the opening of the
// page are measured apart, and the opening of a page larger than the editor can open in time never starts.
const RECORDER = `
  const ticks = [];
  window.__ticks = ticks;
  window.__ticker = setInterval(() => ticks.push(performance.timeOrigin + performance.now()), 10);
  document.addEventListener('click', () => { window.__clicked = performance.timeOrigin + performance.now(); }, { capture: true });
  new MutationObserver(() => {
    if (window.__nodeShown !== undefined || window.__clicked === undefined) return;
    const rows = [...document.querySelectorAll('.tree-row')];
    if (rows.some((row) => row.textContent.includes(${JSON.stringify(FIRST_LINE)})))
      window.__nodeShown = performance.timeOrigin + performance.now();
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
  const fetchNow = window.fetch.bind(window);
  const held = [];
  window.__holdReads = true;
  window.fetch = (input, init) => {
    if (!window.__holdReads || !String(input).endsWith('/read_page')) return fetchNow(input, init);
    window.__readAsked ??= performance.timeOrigin + performance.now();
    return new Promise((resolve) => held.push(() => resolve(fetchNow(input, init))));
  };
  window.__release = () => {
    window.__holdReads = false;
    for (const go of held.splice(0)) go();
    return performance.timeOrigin + performance.now();
  };`;

// Gaps over this are listed with the web process's resident size at their start.
const LISTED_GAP_MS = 100;

function longestGap(ticks, from, to) {
  let longest = 0;
  let count = 0;
  let previous = from;
  const listed = [];
  for (const tick of ticks) {
    if (tick <= from) continue;
    const end = Math.min(tick, to);
    const gap = end - previous;
    if (gap > longest) longest = gap;
    if (gap > 200) count += 1;
    if (gap > LISTED_GAP_MS) listed.push({ at: previous, gap });
    previous = end;
    if (tick >= to) break;
  }
  return { longest, over200: count, listed };
}

// The web process's resident size every half second, from the driver's side: a pause of the window's thread
// that comes with the engine's own measuring of the process grows with that size.
function residentTrace(driverPid) {
  const samples = [];
  let running = true;
  const done = (async () => {
    while (running) {
      samples.push({ at: Date.now(), mib: await webProcessMemory(driverPid, 'VmRSS') });
      await sleep(500);
    }
  })();
  return {
    samples,
    async stop() {
      running = false;
      await done;
    },
  };
}

function residentAt(samples, at) {
  let last = samples[0]?.mib ?? 0;
  for (const sample of samples) {
    if (sample.at > at) break;
    last = sample.mib;
  }
  return last;
}

function listGaps(label, gaps, samples, start) {
  if (gaps.length === 0) return;
  const items = gaps.map(({ at, gap }) => `${gap.toFixed(0)} ms at ${((at - start) / 1000).toFixed(1)} s (${residentAt(samples, at).toFixed(0)} MiB)`);
  console.log(`  ${label} gaps over ${LISTED_GAP_MS} ms, with the web process's resident size: ${items.join(', ')}`);
}

async function pageFiles(workspace) {
  try {
    return (await readdir(join(workspace, 'pages'))).filter((name) => name.endsWith('.json'));
  } catch {
    return [];
  }
}

// Imports the text as one page; `what` names it in the report.
async function measure(what, text, megabytes = text.length / 1024 / 1024) {
  const scratch = await mkdtemp(join(tmpdir(), 'quorvel-markdown-import-'));
  const workspace = join(scratch, 'workspace');
  await mkdir(workspace);
  const source = join(scratch, 'handbook.md');
  await writeFile(source, text);
  const app = await startApp();
  try {
    await app.session.setTimeouts({ script: 600000 });
    await app.waitForElement('.welcome');
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    await app.waitForElement('.workspace-button');
    await app.execute(RECORDER);
    const now = 'return performance.timeOrigin + performance.now()';
    const idleFrom = await app.execute(now);
    await sleep(IDLE_MS);
    const idleTo = await app.execute(now);

    await app.answerDialogs(source);
    await clickTopBarEntry(app, 'file', 'Import file');
    const choice = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith('One page')) ?? null`),
      { what: 'the options dialog', timeout: 120000 },
    );
    const load = loadavg()[0];
    const resident = residentTrace(app.driver.pid);
    await choice.click();
    const asked = await waitFor(() => app.execute('return window.__readAsked ?? null'), {
      what: 'the import to end',
      timeout: 1800000,
      interval: 100,
    });
    await resident.stop();
    const { ticks, clicked, nodeShown } = await app.execute(
      'return { ticks: window.__ticks, clicked: window.__clicked, nodeShown: window.__nodeShown ?? null }',
    );
    const cmark = cmarkTime(text);
    const conversion = longestGap(ticks, clicked, asked);
    const peak = Math.max(...resident.samples.map((sample) => sample.mib));
    const floor = longestGap(ticks, idleFrom, idleTo).longest;
    const [file] = await pageFiles(workspace);
    const stored = readFileSync(join(workspace, 'pages', file), 'utf8');
    console.log(
      `${what} (${text.length} characters) -> ${JSON.parse(stored).length} top-level blocks, ` +
        `page file ${(stored.length / 1024 / 1024).toFixed(0)} MB; load average ${load.toFixed(2)} at the start`,
    );
    console.log(
      `  node shown after ${nodeShown === null ? 'never' : `${(nodeShown - clicked).toFixed(0)} ms`} (aim: 5 s); ` +
        `conversion and save: ${(asked - clicked).toFixed(0)} ms, ${((asked - clicked) / cmark).toFixed(1)} times cmark-gfm's ` +
        `${cmark.toFixed(0)} ms on the same text (aim: at most 15); longest window gap ${conversion.longest.toFixed(0)} ms, ${conversion.over200} gaps over 200 ms (aim: none); ` +
        `web process at most ${peak.toFixed(0)} MiB resident`,
    );
    listGaps('conversion and save:', conversion.listed, resident.samples, clicked);
    console.log(
      `  floor: longest gap of the idle window over ${IDLE_MS} ms before ${floor.toFixed(0)} ms; longest gap during the import ${(conversion.longest / floor).toFixed(1)} times the floor`,
    );
    if (megabytes > OPEN_LIMIT_MB) {
      console.log(`  the editor opening the page: not measured above ${OPEN_LIMIT_MB} MB (QUORVEL_OPEN_LIMIT_MB)`);
      return;
    }
    const released = await app.execute('return window.__release()');
    await waitFor(
      () => app.execute(`return document.querySelector('.bn-editor')?.textContent.includes(arguments[0]) ?? false`, [FIRST_LINE]),
      { what: 'the page to be shown', timeout: 1800000, interval: 200 },
    );
    const shown = Date.now();
    await sleep(SETTLE_MS);
    const after = await app.execute('clearInterval(window.__ticker); return window.__ticks');
    const opening = longestGap(after, released, shown + SETTLE_MS);
    console.log(
      `  the editor opening the page: first text shown after ${(shown - released).toFixed(0)} ms, longest window gap ${opening.longest.toFixed(0)} ms, ${opening.over200} gaps over 200 ms`,
    );
  } finally {
    await app.quit();
    await rm(scratch, { recursive: true, force: true });
  }
}

if (PATHOLOGICAL_ONLY) {
  for (const [name, make] of Object.entries(PATHOLOGICAL)) await measure(`${name} at ${REPETITIONS}`, HEADING + make(REPETITIONS));
} else {
  const files = corpus();
  for (const megabytes of SIZES)
    await measure(`${megabytes} MB of Markdown (${files.length} documents of the corpus repeated)`, documentOf(megabytes, files), megabytes);
}
