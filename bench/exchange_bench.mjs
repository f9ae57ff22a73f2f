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

import { clickTopBarEntry, rightClick } from '../tests/e2e/actions.mjs';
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

function flatten(nodes, into = []) {
  for (const node of nodes) {
    into.push(node);
    flatten(node.children, into);
  }
  return into;
}

// The plain text of a page's blocks, standing in for the index text the app computes.
function plainText(blocks) {
  return blocks
    .flatMap((block) => [...(Array.isArray(block.content) ? block.content.map((item) => item.text ?? '') : []), plainText(block.children ?? [])])
    .join('\n');
}

async function importFloor(app, source, workspace, manifest, pages) {
  return app.executeAsync(
    `const [source, workspace, manifest, pages, done] = arguments;
     const call = (name, args) => fetch('ipc://localhost/' + name, {
       method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args),
     }).then(async (response) => { if (response.status !== 200) throw new Error(await response.text()); return response.json(); });
     (async () => {
       const start = performance.now();
       await call('read_md_tree', { dir: source });
       await call('save_manifest', { path: workspace, manifest });
       for (const page of pages) await call('save_page', { path: workspace, ...page });
       done({ ms: performance.now() - start });
     })().catch((error) => done({ error: String(error) }));`,
    [source, workspace, manifest, pages],
  );
}

async function exportFloor(app, dir, files) {
  return app.executeAsync(
    `const [dir, files, done] = arguments;
     const start = performance.now();
     fetch('ipc://localhost/export_tree', {
       method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ dir, files }),
     }).then(async (response) => {
       if (response.status !== 200) throw new Error(await response.text());
       done({ ms: performance.now() - start });
     }).catch((error) => done({ error: String(error) }));`,
    [dir, files],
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
    await clickTopBarEntry(app, 'file', 'Import folder');
    await waitForFiles(join(workspace, 'pages'), '.json', FILES);
    const importMs = performance.now() - importStart;

    const manifest = JSON.parse(await readFile(join(workspace, 'manifest.json'), 'utf8'));
    const pages = [];
    for (const node of flatten(manifest.pages).filter((item) => item.kind === 'page')) {
      const content = await readFile(join(workspace, 'pages', `${node.id}.json`), 'utf8');
      pages.push({ id: node.id, content, title: node.title, text: plainText(JSON.parse(content)), links: [] });
    }
    const importFloorResult = await importFloor(app, source, floorWorkspace, manifest, pages);
    if (importFloorResult.error) throw new Error(importFloorResult.error);

    // Export of the root folder node as a folder of files.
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

    const files = [];
    for (const name of await readdir(exported, { recursive: true })) {
      if (name.endsWith('.md')) files.push({ rel_path: name, content: await readFile(join(exported, name), 'utf8') });
    }
    const exportFloorResult = await exportFloor(app, floorExported, files);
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
