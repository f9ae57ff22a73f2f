// Starts the real executable under WebKitWebDriver and drives its one window. The suite script
// (tests/suites/e2e.sh) provides the X server and the session bus; every app started here gets its own
// temporary XDG folders unless a test hands over the folders of an earlier one.
import { spawn, execFile } from 'node:child_process';
import { appendFile, mkdtemp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { Session, driverStatus } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '../..');
export const binary = process.env.QUORVEL_BINARY ?? join(repoRoot, 'build', 'quorvel-docs');
export const distFolder = join(repoRoot, 'dist');
export const IDENTIFIER = 'com.quorvel.lorvane2';

const run = promisify(execFile);

export function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

// Polls `probe` until it returns a value other than undefined, null or false.
export async function waitFor(probe, { timeout = 10000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last !== undefined && last !== null && last !== false) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(interval);
  }
}

async function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.on('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Fresh XDG folders in a temporary root; the dialog script and log live beside them.
export async function makeFolders() {
  const root = await mkdtemp(join(tmpdir(), 'quorvel-e2e-'));
  const folders = {
    root,
    config: join(root, 'config'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    dialogAnswers: join(root, 'dialog-answers.jsonl'),
    dialogLog: join(root, 'dialog-log.jsonl'),
  };
  for (const folder of [folders.config, folders.data, folders.cache]) await mkdir(folder, { recursive: true });
  await writeFile(folders.dialogAnswers, '');
  return folders;
}

// The environment the app runs in: the suite's display and bus, and the folders of this app only.
export function appEnvironment(folders) {
  return {
    ...process.env,
    NO_AT_BRIDGE: '1',
    GSETTINGS_BACKEND: 'memory',
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_CACHE_HOME: folders.cache,
    QUORVEL_DIALOG_ANSWERS: folders.dialogAnswers,
    QUORVEL_DIALOG_LOG: folders.dialogLog,
  };
}

export function windowStateFile(folders) {
  return join(folders.config, IDENTIFIER, '.window-state.json');
}

// Every process as /proc shows it: its id, command name, parent, and whether it has ended and waits to be
// reaped.
async function processTable() {
  const table = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      // The command name in parentheses may hold spaces; the state and the parent id follow it.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      table.push({ pid: Number(entry), name, parent: Number(fields[1]), ended: fields[0] === 'Z' });
    } catch {
      // The process ended while the list was read.
    }
  }
  return table;
}

// Processes whose parent is `pid`.
async function childrenOf(pid) {
  return (await processTable()).filter((process) => process.parent === pid).map((process) => process.pid);
}

// The processes below `pid`, at any depth.
export async function processesBelow(pid) {
  const table = await processTable();
  const below = new Set([pid]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const process of table) {
      if (!below.has(process.pid) && below.has(process.parent)) {
        below.add(process.pid);
        grown = true;
      }
    }
  }
  return table.filter((process) => process.pid !== pid && below.has(process.pid));
}

// Top-level X windows with this name that are mapped, as the X server sees them.
export async function viewableWindows(name) {
  const { stdout } = await run('xwininfo', ['-root', '-children']);
  const ids = [...stdout.matchAll(/^\s+(0x[0-9a-f]+) "(.*)":/gm)].filter((match) => match[2] === name).map((match) => match[1]);
  const viewable = [];
  for (const id of ids) {
    const { stdout: info } = await run('xwininfo', ['-id', id]);
    if (/Map State: IsViewable/.test(info)) viewable.push(id);
  }
  return viewable;
}

// Window-manager views of the display (EWMH): the managed client windows by name, a window's states
// (such as "_NET_WM_STATE_MAXIMIZED_VERT") and the active window.
export async function managedWindows(name) {
  const { stdout } = await run('xprop', ['-root', '_NET_CLIENT_LIST']);
  const ids = stdout.includes('#') ? stdout.split('#')[1].split(',').map((id) => id.trim()).filter(Boolean) : [];
  const named = [];
  for (const id of ids) {
    const { stdout: title } = await run('xprop', ['-id', id, 'WM_NAME']);
    if (title.trim() === `WM_NAME(STRING) = "${name}"` || title.trim() === `WM_NAME(UTF8_STRING) = "${name}"`) named.push(id);
  }
  return named;
}

export async function windowStates(id) {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_STATE']);
  return stdout.includes('=') ? stdout.split('=')[1].split(',').map((state) => state.trim()).filter(Boolean) : [];
}

export async function activeWindow() {
  const { stdout } = await run('xprop', ['-root', '_NET_ACTIVE_WINDOW']);
  const match = /# (0x[0-9a-f]+)/.exec(stdout);
  return match ? Number(match[1]) : null;
}

// Openbox's own settings with two keys added, as a user would ask the window manager: F11 toggles full
// screen, Alt+F4 asks the active window to close.
const OPENBOX_CONFIG = `<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="F11"><action name="ToggleFullscreen"/></keybind>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
</openbox_config>
`;

// Runs a window manager (openbox) on the suite's display until the returned function is called.
export async function startWindowManager() {
  const folder = await mkdtemp(join(tmpdir(), 'quorvel-wm-'));
  const config = join(folder, 'rc.xml');
  await writeFile(config, OPENBOX_CONFIG);
  const manager = spawn('openbox', ['--sm-disable', '--config-file', config], { stdio: 'ignore' });
  await waitFor(async () => {
    const { stdout } = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']);
    return stdout.includes('window id #');
  }, { what: 'the window manager to run' });
  return async () => {
    manager.kill('SIGTERM');
    await new Promise((done) => (manager.exitCode !== null ? done() : manager.once('exit', done)));
    await rm(folder, { recursive: true, force: true });
  };
}

// Keeps one core busy, as other programs keep a user's machine, until the returned function is called.
export function startCpuLoad() {
  const load = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
  return async () => {
    load.kill('SIGKILL');
    await new Promise((done) => (load.exitCode !== null || load.signalCode !== null ? done() : load.once('exit', done)));
  };
}

export class App {
  constructor(folders, driver, base) {
    this.folders = folders;
    this.driver = driver;
    this.base = base;
    this.session = null;
  }

  // Starts a session: WebKitWebDriver launches the executable with "--automation".
  async open() {
    this.session = await Session.create(this.base, {
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    });
    await waitFor(
      async () => (await this.session.execute('return document.readyState')) === 'complete',
      { what: 'the start page to load' },
    );
    return this;
  }

  // Ends the session, which closes the window: the app writes its state and exits.
  async close() {
    if (!this.session) return;
    await this.session.delete();
    this.session = null;
    await waitFor(async () => (await childrenOf(this.driver.pid)).length === 0, { what: 'the app to exit' });
  }

  // Waits until the app has ended by itself (its window closed by the user or the window manager).
  async waitForExit({ timeout = 30000 } = {}) {
    await waitFor(async () => (await childrenOf(this.driver.pid)).length === 0, { timeout, what: 'the app to exit' });
    // The driver still counts the session of the app that has gone until it is ended.
    await this.session.delete().catch(() => {});
    this.session = null;
  }

  // Closes the app and starts it again with the same folders.
  async restart() {
    await this.close();
    return this.open();
  }

  // Ends the session and the driver; the folders are removed unless `keepFolders` is set.
  async quit({ keepFolders = false } = {}) {
    try {
      await this.close();
    } finally {
      this.driver.kill('SIGTERM');
      await new Promise((done) => (this.driver.exitCode !== null ? done() : this.driver.once('exit', done)));
      // The web process may still be finishing its caches when the app has gone.
      if (!keepFolders) await rm(this.folders.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  }

  // Keeps a screenshot of the window as <name>.png in the folder QUORVEL_SCREENSHOTS names, when it is set,
  // for a person to look at; without it nothing is written.
  async keepScreenshot(name) {
    const folder = process.env.QUORVEL_SCREENSHOTS;
    if (!folder) return;
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, `${name}.png`), await this.session.screenshot());
  }

  // Shorthands for the session's commands.
  find(css) {
    return this.session.find(css);
  }
  findAll(css) {
    return this.session.findAll(css);
  }
  execute(script, args) {
    return this.session.execute(script, args);
  }
  executeAsync(script, args) {
    return this.session.executeAsync(script, args);
  }
  title() {
    return this.session.title();
  }
  async click(css) {
    return (await this.find(css)).click();
  }
  async type(css, text) {
    return (await this.find(css)).type(text);
  }
  async text(css) {
    return (await this.find(css)).text();
  }
  // Waits until an element matching `css` exists and returns it.
  waitForElement(css, options) {
    return waitFor(async () => (await this.findAll(css))[0], { what: `an element ${css}`, ...options });
  }

  // Calls the host from the page as the web UI does; answers {status, type, body} (body as text).
  call(name, args = {}) {
    return this.executeAsync(
      `const [name, args, done] = arguments;
       fetch('ipc://localhost/' + name, {
         method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args),
       }).then(async (response) => done({
         status: response.status, type: response.headers.get('Content-Type'), body: await response.text(),
       }), (error) => done({ error: String(error) }));`,
      [name, args],
    );
  }

  // Like the web UI's client: resolves with the decoded reply, or rejects with the error text.
  async invoke(name, args = {}) {
    const answer = await this.call(name, args);
    if (answer.error) throw new Error(answer.error);
    const value = JSON.parse(answer.body);
    if (answer.status !== 200) throw Object.assign(new Error(value), { text: value });
    return value;
  }

  // Queues answers for the next dialogs, in order: null (cancel), a path, or a list of paths.
  async answerDialogs(...answers) {
    await appendFile(this.folders.dialogAnswers, answers.map((answer) => JSON.stringify(answer) + '\n').join(''));
  }

  // The dialogs the app has shown so far: {kind, title, filters, directory, multiple, defaultPath}.
  async dialogRequests() {
    let text = '';
    try {
      text = await readFile(this.folders.dialogLog, 'utf8');
    } catch {
      return [];
    }
    return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  }
}

// Starts WebKitWebDriver and the app. Pass the `folders` of an earlier app to keep its stored state.
export async function startApp({ folders } = {}) {
  folders ??= await makeFolders();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: appEnvironment(folders),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  driver.stderr.on('data', (chunk) => appendFile(join(folders.root, 'driver.log'), chunk).catch(() => {}));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await driverStatus(base)).ready, { what: 'WebKitWebDriver to listen' });
  const app = new App(folders, driver, base);
  try {
    return await app.open();
  } catch (error) {
    driver.kill('SIGTERM');
    throw error;
  }
}
