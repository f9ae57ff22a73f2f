// Folder import and export at the size of a large handbook, in the real app: 1,000 generated Markdown files
// (about 200 KB of text) under three levels of folders. The import is timed from the click that answers the
// folder dialog until the last page file is on disk, against its floor: the same core calls issued directly
// from the page (`read_md_tree`, then `save_manifest` and one `save_page` per page with the contents the app
// wrote). The export as a folder of files is timed from the options answer until the last file is written,
// against one `export_tree` call with the same files. Reported, not asserted. Run it with a display and a
// session bus, as the end-to-end suite does:
//   dbus-run-session -- xvfb-run -a node bench/exchange_bench.mjs [files]      # default 1000
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { importFolderFromSidebar, rightClick } from '../tests/e2e/actions.mjs';
import { sleep, startApp, waitFor } from '../tests/e2e/harness.mjs';

const FILES = Number(process.argv[2] ?? 1000);
const FAN = 10; // folders per level and files per innermost folder
const WORDS = ['the', 'draft', 'release', 'notes', 'team', 'page', 'review', 'system', 'build', 'plan', 'data', 'user'];

function text(number, words) {
  return Array.from({ length: words }, (_, w) => WORDS[(number * 5 + w) % WORDS.length]).join(' ');
}

// tree/section-i/chapter-j/note-k.md: the root folder becomes one node, so the export takes the whole tree.
async function generateFolder(parent) {
  const tree = join(parent, 'tree');
  let bytes = 0;
  for (let number = 0; number < FILES; number++) {
    const folder = join(tree, `section-${Math.floor(number / (FAN * FAN)) % FAN}`, `chapter-${Math.floor(number / FAN) % FAN}`);
    const body = `# Note ${number}\n\n${text(number, 26)}.\n\n- ${text(number + 1, 4)}\n- ${text(number + 2, 4)}\n`;
    bytes += Buffer.byteLength(body);
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, `note-${number}.md`), body);
  }
  return bytes;
}

async function countFiles(folder, suffix) {
  try {
    return (await readdir(folder, { recursive: true })).filter((name) => name.endsWith(suffix)).length;
  } catch {
    return 0;
  }
}

async function waitForFiles(folder, suffix, count) {
  while ((await countFiles(folder, suffix)) < count) await sleep(5);
}

async function openWorkspace(app, path) {
  await app.answerDialogs(path);
  await app.click('.workspace-button');
  await app.click('.switcher-open');
  await waitFor(async () => app.execute(`return document.querySelector('.workspace-button')?.textContent === arguments[0]`, [path.split('/').pop()]), {
    what: 'the workspace to open',
  });
}

// Both floors run in the page, reading their inputs first (untimed) with the app's own commands, so only
// the core calls themselves are timed.
const CALL = `const call = (name, args) => fetch('ipc://localhost/' + name, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args),
}).then(async (response) => { if (response.status !== 200) throw new Error(await response.text()); return response.json(); });`;

// The page's text stands in for the index text the app computes from the same blocks.
async function importFloor(app, source, from, to, manifest) {
  return app.executeAsync(
    `const [source, from, to, manifest, done] = arguments;
     ${CALL}
     const plain = (blocks) => blocks.flatMap((block) => [
       ...(Array.isArray(block.content) ? block.content.map((item) => item.text ?? '') : []), plain(block.children ?? []),
     ]).join('\\n');
     const flat = (nodes) => nodes.flatMap((node) => [node, ...flat(node.children)]);
     (async () => {
       const pages = [];
       for (const node of flat(manifest.pages).filter((item) => item.kind === 'page')) {
         const content = await call('read_page', { path: from, id: node.id });
         pages.push({ id: node.id, content, title: node.title, text: plain(JSON.parse(content)), links: [] });
       }
       const start = performance.now();
       await call('read_md_tree', { dir: source });
       await call('save_manifest', { path: to, manifest });
       for (const page of pages) await call('save_page', { path: to, ...page });
       done({ ms: performance.now() - start });
     })().catch((error) => done({ error: String(error) }));`,
    [source, from, to, manifest],
  );
}

async function exportFloor(app, from, to, names) {
  return app.executeAsync(
    `const [from, to, names, done] = arguments;
     ${CALL}
     (async () => {
       const files = [];
       for (const name of names) files.push({ rel_path: name, content: await call('read_text_file', { path: from + '/' + name }) });
       const start = performance.now();
       await call('export_tree', { dir: to, files });
       done({ ms: performance.now() - start });
     })().catch((error) => done({ error: String(error) }));`,
    [from, to, names],
  );
}

async function main() {
  const scratch = await mkdtemp(join(tmpdir(), 'quorvel-exchange-bench-'));
  const source = join(scratch, 'source');
  const workspace = join(scratch, 'workspace');
  const floorWorkspace = join(scratch, 'floor-workspace');
  const exported = join(scratch, 'exported');
  const floorExported = join(scratch, 'floor-exported');
  for (const folder of [source, workspace, floorWorkspace, exported, floorExported]) await mkdir(folder);
  const bytes = await generateFolder(source);
  const app = await startApp();
  try {
    await app.session.setTimeouts({ script: 600000 });
    await app.waitForElement('.welcome');
    await openWorkspace(app, workspace);

    // Import: the folder dialog is answered at the click on the menu entry.
    await app.answerDialogs(source);
    const importStart = performance.now();
    await importFolderFromSidebar(app);
    await waitForFiles(join(workspace, 'pages'), '.json', FILES);
    const importMs = performance.now() - importStart;

    const manifest = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
    const importFloorResult = await importFloor(app, source, workspace, floorWorkspace, manifest);
    if (importFloorResult.error) throw new Error(importFloorResult.error);

    // Export of the root folder node as a folder of files, timed from the answer in the options dialog.
    const root = manifest.pages[0];
    await rightClick(app, await app.waitForElement(`.tree-row[data-id="${root.id}"]`));
    const entry = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.context-menu button')].find((el) => el.textContent.startsWith('Export to Markdown')) ?? null`),
      { what: 'the export entry' },
    );
    await entry.click();
    const folderChoice = await waitFor(
      () => app.execute(`return [...document.querySelectorAll('.md-modal button')].find((el) => el.textContent.startsWith('Folder of files')) ?? null`),
      { what: 'the options dialog' },
    );
    await app.answerDialogs(exported);
    const exportStart = performance.now();
    await folderChoice.click();
    await waitForFiles(exported, '.md', FILES);
    const exportMs = performance.now() - exportStart;

    const names = (await readdir(exported, { recursive: true })).filter((name) => name.endsWith('.md'));
    const exportFloorResult = await exportFloor(app, exported, floorExported, names);
    if (exportFloorResult.error) throw new Error(exportFloorResult.error);

    const ratio = (a, b) => (a / b).toFixed(2);
    console.log(`folder of ${FILES} Markdown files, ${(bytes / 1024).toFixed(0)} KB, three folder levels`);
    console.log(`import: app ${importMs.toFixed(0)} ms, floor ${importFloorResult.ms.toFixed(0)} ms, ratio ${ratio(importMs, importFloorResult.ms)} (aim <= 2)`);
    console.log(`export: app ${exportMs.toFixed(0)} ms, floor ${exportFloorResult.ms.toFixed(0)} ms, ratio ${ratio(exportMs, exportFloorResult.ms)} (aim <= 1.5)`);
  } finally {
    await app.quit();
    await rm(scratch, { recursive: true, force: true });
  }
}

await main();
