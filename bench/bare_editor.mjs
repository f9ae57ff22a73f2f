// The floor of the typing benchmark: the editor package alone (its default blocks and view, no app code),
// built from ui/bench/bare-editor with the UI's own Vite into a temporary folder, served on the loopback
// address and opened in WebKitGTK's MiniBrowser under WebKitWebDriver: the same engine as the app's web view.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

import { appEnvironment, makeFolders, repoRoot, waitFor } from '../tests/e2e/harness.mjs';
import { Session, driverStatus } from '../tests/e2e/webdriver.mjs';

export const MINIBROWSER = process.env.QUORVEL_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.woff2': 'font/woff2' };

async function build(outDir) {
  const ui = join(repoRoot, 'ui');
  const { build: viteBuild } = await import(createRequire(join(ui, 'package.json')).resolve('vite'));
  await viteBuild({
    configFile: false,
    logLevel: 'warn',
    root: join(ui, 'bench', 'bare-editor'),
    base: './',
    build: { outDir, emptyOutDir: true, target: 'es2022', cssTarget: 'safari18' },
  });
}

// Serves the built page and, at "/blocks.json", the blocks it is to hold.
function serve(folder, blocks) {
  const body = JSON.stringify(blocks);
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    if (path === '/blocks.json') {
      response.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
      return;
    }
    const file = normalize(join(folder, path === '/' ? 'index.html' : path));
    if (!file.startsWith(folder)) return response.writeHead(403).end();
    try {
      const content = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(content);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// Opens the bare editor on `blocks` in a window of the given size and column width. The answer has the
// session and `quit`.
export async function openBareEditor(blocks, { width, height, column }) {
  const outDir = await mkdtemp(join(tmpdir(), 'quorvel-bare-editor-'));
  await build(outDir);
  const server = await serve(outDir, blocks);
  const folders = await makeFolders();
  const driverPort = await new Promise((done) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
  const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`], { env: appEnvironment(folders), stdio: 'ignore' });
  const base = `http://127.0.0.1:${driverPort}`;
  const quit = async () => {
    try {
      await session?.delete();
    } catch {
      // The browser is gone already.
    }
    driver.kill('SIGTERM');
    await new Promise((done) => (driver.exitCode !== null ? done() : driver.once('exit', done)));
    server.close();
    await rm(outDir, { recursive: true, force: true });
    await rm(folders.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  let session = null;
  try {
    await waitFor(async () => (await driverStatus(base)).ready, { what: 'WebKitWebDriver to listen' });
    session = await Session.create(base, { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } });
    await session.setWindowRect({ width, height });
    await session.navigate(`http://127.0.0.1:${server.address().port}/?width=${column}`);
    await waitFor(async () => (await session.execute('return document.querySelectorAll(".bn-block-outer").length')) >= blocks.length, {
      timeout: 120000,
      what: 'the bare editor to hold every block',
    });
    return { session, driver, quit };
  } catch (error) {
    await quit();
    throw error;
  }
}
