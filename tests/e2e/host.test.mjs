// The desktop host: its window, the packaged UI at the application origin, the command channel, the
// host calls, the single instance and the window state, all through the real executable.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { homedir, tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  appEnvironment, binary, distFolder, makeFolders, sleep, startApp, viewableWindows, waitFor, windowStateFile,
} from './harness.mjs';
import { CONTROL } from './keys.mjs';

const run = promisify(execFile);

const POLICY_DIRECTIVES = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1420",
  "object-src 'none'",
  "base-uri 'none'",
];

async function filesBelow(folder) {
  const entries = await readdir(folder, { withFileTypes: true, recursive: true });
  return entries.filter((entry) => entry.isFile()).map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}

// The policy a page must carry: the scripts directive extended by the digest of every packaged script,
// ordered by path without regard to letter case.
async function expectedPolicy() {
  const scripts = (await filesBelow(distFolder))
    .map((file) => ({ file, key: '/' + relative(distFolder, file).split('\\').join('/') }))
    .filter(({ key }) => key.endsWith('.js') || key.endsWith('.mjs'))
    .sort((a, b) => (a.key.toLowerCase() < b.key.toLowerCase() ? -1 : a.key.toLowerCase() > b.key.toLowerCase() ? 1 : 0));
  const digests = [];
  for (const { file } of scripts) digests.push(`'sha256-${createHash('sha256').update(await readFile(file)).digest('base64')}'`);
  return POLICY_DIRECTIVES.map((directive) => (directive.startsWith('script-src ') ? [directive, ...digests].join(' ') : directive)).join('; ');
}

// Fetches a path of the application origin from the page itself.
function fetchFromPage(app, path) {
  return app.executeAsync(
    `const [path, done] = arguments;
     fetch(path).then(async (response) => done({
       status: response.status,
       type: response.headers.get('Content-Type'),
       policy: response.headers.get('Content-Security-Policy'),
       body: await response.text(),
     }), (error) => done({ error: String(error) }));`,
    [path],
  );
}

// A server on the loopback interface that counts what it is asked for.
async function startProbeServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'Content-Type': 'text/javascript', 'Access-Control-Allow-Origin': '*' });
    response.end('window.__probeRan = true;');
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((done) => server.close(done)) };
}

function exitOf(child) {
  return new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
}

describe('one running app', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test('its one window carries the title "Quorvel Docs" in the title bar and the page', async () => {
    const windows = await viewableWindows('Quorvel Docs');
    assert.equal(windows.length, 1);
    assert.equal(await app.title(), 'Quorvel Docs');
    // The window icon: width, height, then 32 x 32 ARGB pixels.
    const { stdout } = await run('xprop', ['-id', windows[0], '-notype', '32c', '_NET_WM_ICON']);
    const icon = stdout.split('=')[1].split(',').map((value) => Number(value.trim()));
    assert.deepEqual(icon.slice(0, 2), [32, 32]);
    assert.equal(icon.length, 2 + 32 * 32);
    assert.equal(await app.execute('return location.href'), 'quorvel://localhost/index.html');
  });

  test('the start page comes from the packaged table with the whole policy header', async () => {
    const policy = await expectedPolicy();
    const start = await fetchFromPage(app, '/index.html');
    assert.equal(start.status, 200);
    assert.equal(start.type, 'text/html');
    assert.equal(start.policy, policy);
    assert.match(start.body, /<title>Quorvel Docs<\/title>/);
    assert.match(start.body, /<div id="root"><\/div>/);
    for (const path of ['/', '/index.html/', '/no/such/route', '/assets/missing.js', '/%69ndex.html']) {
      const answer = await fetchFromPage(app, path);
      assert.deepEqual(answer, start, `${path} answers the start page`);
    }
  });

  test('a packaged script is served as JavaScript without a policy of its own', async () => {
    const src = await app.execute("return document.querySelector('script[type=module]').getAttribute('src')");
    const answer = await fetchFromPage(app, src);
    assert.equal(answer.status, 200);
    assert.equal(answer.type, 'text/javascript');
    assert.equal(answer.policy, null);
    assert.equal(answer.body, await readFile(join(distFolder, src), 'utf8'));
  });

  test('the policy blocks a script from another origin before it is requested', async () => {
    const probe = await startProbeServer();
    try {
      const violation = await app.executeAsync(
        `const [url, done] = arguments;
         document.addEventListener('securitypolicyviolation', (event) => done({
           directive: event.effectiveDirective, blocked: event.blockedURI,
         }), { once: true });
         const script = document.createElement('script');
         script.src = url + '/probe.js';
         document.head.append(script);`,
        [probe.url],
      );
      assert.deepEqual(violation, { directive: 'script-src-elem', blocked: `${probe.url}/probe.js` });
      assert.equal(await app.execute('return window.__probeRan === true'), false);
      assert.deepEqual(probe.requests, []);
    } finally {
      await probe.close();
    }
  });

  test('the page cannot navigate away from the application origin', async () => {
    const probe = await startProbeServer();
    try {
      await app.execute('location.href = arguments[0]', [`${probe.url}/elsewhere`]);
      await sleep(1000);
      assert.equal(await app.execute('return location.href'), 'quorvel://localhost/index.html');
      assert.equal(await app.execute('return window.open(arguments[0]) === null', [`${probe.url}/popup`]), true);
      await sleep(500);
      assert.equal((await app.session.windowHandles()).length, 1);
      assert.deepEqual(probe.requests, []);
    } finally {
      await probe.close();
    }
  });

  test('host calls and unknown names answer as the channel fixes', async () => {
    const cases = [
      { name: 'host/app_version', args: {}, status: 200, body: '"0.14.2"' },
      { name: 'host/start_dragging', args: {}, status: 200, body: 'null' },
      { name: 'host/toggle_maximize', args: {}, status: 200, body: 'null' },
      { name: 'nope', args: {}, status: 400, body: '"Command nope not found"' },
      { name: 'host/nope', args: {}, status: 400, body: '"Command host/nope not found"' },
      { name: 'host%2Fapp_version', args: {}, status: 200, body: '"0.14.2"' },
    ];
    for (const { name, args, status, body } of cases) {
      const answer = await app.call(name, args);
      assert.deepEqual(answer, { status, type: 'application/json', body }, name);
    }
  });

  test('a diagram is drawn by the host, apart from the page, and a source that does not parse answers its error', async () => {
    const config = { startOnLoad: false, securityLevel: 'strict', htmlLabels: false };
    const drawn = await app.call('host/draw_diagram', { source: 'flowchart LR\n  A[Start] --> B[End]', config });
    assert.equal(drawn.status, 200);
    const { svg } = JSON.parse(drawn.body);
    assert.match(svg, /^<svg[\s\S]*Start[\s\S]*End[\s\S]*<\/svg>$/);
    assert.equal(await app.execute('return document.querySelectorAll("iframe").length'), 0);

    const broken = await app.call('host/draw_diagram', { source: 'flowchart LR\n  A -->', config });
    assert.equal(broken.status, 200);
    assert.match(JSON.parse(broken.body).error, /Parse error/);
  });

  test('commands reach the dispatcher with JSON or raw-byte payloads and answer JSON or bytes', async () => {
    const file = join(app.folders.root, 'bytes.bin');
    const bytes = Buffer.from(Array.from({ length: 256 }, (_, index) => index));
    await writeFile(file, bytes);
    await writeFile(join(app.folders.root, 'notes.md'), '# Notes\n\nÄrger über Öl\n');
    const post = (name, body, type) => app.executeAsync(
      `const [name, body, type, done] = arguments;
       fetch('ipc://localhost/' + name, {
         method: 'POST', headers: { 'Content-Type': type },
         body: type === 'application/octet-stream' ? new Uint8Array(body) : body,
       }).then(async (response) => done({
         status: response.status, type: response.headers.get('Content-Type'),
         body: Array.from(new Uint8Array(await response.arrayBuffer())),
       }), (error) => done({ error: String(error) }));`,
      [name, body, type],
    );
    const text = (answer) => ({ ...answer, body: Buffer.from(answer.body).toString('utf8') });

    const binary = await post('read_binary_file', JSON.stringify({ path: file }), 'application/json');
    assert.deepEqual(binary, { status: 200, type: 'application/octet-stream', body: [...bytes] });
    assert.deepEqual(text(await post('read_text_file', JSON.stringify({ path: join(app.folders.root, 'notes.md') }), 'application/json')),
      { status: 200, type: 'application/json', body: '"# Notes\\n\\nÄrger über Öl\\n"' });
    assert.deepEqual(text(await post('read_text_file', [1, 2, 3], 'application/octet-stream')), {
      status: 400,
      type: 'application/json',
      body: JSON.stringify('invalid args `path` for command `read_text_file`: command read_text_file expected a value for key path but the IPC call used a bytes payload'),
    });
    const broken = text(await post('read_text_file', '{"path": ', 'application/json'));
    assert.equal(broken.status, 400);
    assert.equal(broken.type, 'application/json');
    assert.equal(JSON.parse(broken.body), 'EOF while parsing a value at line 1 column 10');
  });

  test('a command run as a task on a worker thread answers through the main loop', async () => {
    // Nobody is signed in in the fresh keyring of the suite's session bus.
    const answers = await app.executeAsync(
      `const done = arguments[0];
       const call = () => fetch('ipc://localhost/cloud_account', {
         method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}',
       }).then(async (response) => [response.status, await response.text()]);
       Promise.all([call(), call(), call()]).then(done, (error) => done(String(error)));`,
    );
    assert.deepEqual(answers, [[200, 'null'], [200, 'null'], [200, 'null']]);
  });

  test('the web UI client form of the version call settles with "0.14.2"', async () => {
    assert.equal(await app.invoke('host/app_version'), '0.14.2');
    await assert.rejects(app.invoke('nope'), { message: 'Command nope not found' });
  });

  test('a page of another origin is refused by the command channel', async () => {
    await app.execute(
      `const frame = document.createElement('iframe');
       frame.id = 'foreign'; frame.setAttribute('sandbox', 'allow-scripts'); frame.src = '/index.html';
       document.body.append(frame);`,
    );
    const frame = await app.waitForElement('#foreign');
    await app.session.switchToFrame(frame);
    try {
      assert.equal(await app.execute('return self.origin'), 'null');
      const answer = await app.call('host/app_version');
      assert.deepEqual(answer, { error: 'TypeError: Load failed' });
    } finally {
      await app.session.switchToParentFrame();
      await app.execute("document.getElementById('foreign').remove()");
    }
  });

  test('the dialogs answer from the test script in order, and say what they were asked', async () => {
    await app.answerDialogs('/tmp/workspace', null, ['/tmp/a.md', '/tmp/b.md'], '/tmp/out.zip');
    const open = { title: 'Open workspace', directory: true, multiple: false };
    const files = { title: 'Import', multiple: true, filters: [{ name: 'Markdown', extensions: ['md', 'markdown'] }] };
    const save = { title: 'Export', defaultPath: 'workspace.zip', filters: [{ name: 'Zip', extensions: ['zip'] }] };
    assert.equal(await app.invoke('host/dialog_open', { options: open }), '/tmp/workspace');
    assert.equal(await app.invoke('host/dialog_open', { options: open }), null);
    assert.deepEqual(await app.invoke('host/dialog_open', { options: files }), ['/tmp/a.md', '/tmp/b.md']);
    assert.equal(await app.invoke('host/dialog_save', { options: save }), '/tmp/out.zip');
    assert.equal(await app.invoke('host/dialog_save', { options: save }), null, 'no answer left cancels');
    // Each dialog starts in the folder that holds what was last chosen for the same purpose, else at home.
    const home = homedir();
    const logged = { kind: 'open', title: 'Open workspace', filters: [], directory: true, multiple: false, defaultPath: null };
    const saved = { kind: 'save', title: 'Export', filters: save.filters, directory: false, multiple: false, defaultPath: 'workspace.zip' };
    assert.deepEqual(await app.dialogRequests(), [
      { ...logged, startFolder: home },
      { ...logged, startFolder: '/tmp' },
      { kind: 'open', title: 'Import', filters: files.filters, directory: false, multiple: true, defaultPath: null, startFolder: home },
      { ...saved, startFolder: home },
      { ...saved, startFolder: '/tmp' },
    ]);
  });

  test('a dialog whose last folder is gone starts at home again; a cancel keeps the last folder', async () => {
    const gone = await mkdtemp(join(tmpdir(), 'quorvel-gone-'));
    const kept = await mkdtemp(join(tmpdir(), 'quorvel-kept-'));
    const options = { title: 'Choose where to put the imported workspace', directory: true };
    // The n-th dialog takes the n-th line: the lines of dialogs already cancelled for want of one come first.
    const asked = (await app.dialogRequests()).length;
    const lines = (await readFile(app.folders.dialogAnswers, 'utf8')).split('\n').filter(Boolean).length;
    await app.answerDialogs(...Array(Math.max(0, asked - lines)).fill(null), join(gone, 'workspace'), null, join(kept, 'other'), null, null);
    for (let n = 0; n < 5; n++) {
      if (n === 1) await rm(gone, { recursive: true });
      await app.invoke('host/dialog_open', { options });
    }
    const started = (await app.dialogRequests()).slice(-5).map((request) => request.startFolder);
    await rm(kept, { recursive: true });
    assert.deepEqual(started, [homedir(), homedir(), homedir(), kept, kept]);
  });

  test('dialog options of the wrong form are refused with a clear text', async () => {
    const cases = [
      { options: { title: 3 }, text: 'invalid dialog options: `title` must be a string' },
      { options: { directory: 'yes' }, text: 'invalid dialog options: `directory` must be a boolean' },
      { options: { filters: {} }, text: 'invalid dialog options: `filters` must be a list' },
      { options: { filters: [{ name: 'x' }] }, text: 'invalid dialog options: `filters` must be a list of {name, extensions}' },
      { options: 'x', text: 'invalid dialog options: `options` must be an object' },
    ];
    const before = (await app.dialogRequests()).length;
    for (const { options, text } of cases) {
      await assert.rejects(app.invoke('host/dialog_open', { options }), { message: text }, JSON.stringify(options));
    }
    assert.equal((await app.dialogRequests()).length, before, 'no dialog was shown');
  });

  test('the window cannot be made smaller than 720 x 480', async () => {
    await app.session.setWindowRect({ width: 300, height: 200 });
    await waitFor(async () => (await app.execute('return innerWidth')) === 720, { what: 'the minimum width' });
    assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), [720, 480]);
    await app.session.setWindowRect({ width: 1150, height: 760 });
  });

  test('Ctrl+plus and Ctrl+minus do not zoom the web view', async () => {
    await app.execute('document.body.tabIndex = -1; document.body.focus()');
    const before = await app.execute('return [devicePixelRatio, innerWidth, innerHeight]');
    const chord = (key) => [
      { type: 'keyDown', value: CONTROL }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: CONTROL },
    ];
    await app.session.performActions([{ type: 'key', id: 'keyboard', actions: [...chord('+'), ...chord('='), ...chord('-')] }]);
    await sleep(300);
    assert.deepEqual(await app.execute('return [devicePixelRatio, innerWidth, innerHeight]'), before);
  });

  test('a second start hands over and exits with 0, leaving one window', async () => {
    const second = spawn(binary, ['--automation', '/some/folder', 'notes.md'], { env: appEnvironment(app.folders), stdio: 'ignore' });
    assert.deepEqual(await exitOf(second), { code: 0, signal: null });
    await sleep(500);
    assert.equal((await viewableWindows('Quorvel Docs')).length, 1);
    assert.equal((await app.session.windowHandles()).length, 1);
    assert.equal(await app.execute('return location.href'), 'quorvel://localhost/index.html');
  });
});

describe('state kept between starts', () => {
  test('window size and position come back after a restart', async () => {
    const app = await startApp();
    try {
      await app.session.setWindowRect({ x: 120, y: 90, width: 1000, height: 700 });
      await waitFor(async () => (await app.execute('return innerWidth')) === 1000, { what: 'the new size' });
      const moved = await app.session.windowRect();
      assert.deepEqual(moved, { x: 120, y: 90, width: 1000, height: 700 });
      await app.restart();
      assert.deepEqual(await app.session.windowRect(), moved);
      assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), [1000, 700]);
      const saved = JSON.parse(await readFile(windowStateFile(app.folders), 'utf8'));
      assert.deepEqual(saved.main, {
        width: 1000, height: 700, x: 120, y: 90, maximized: false, visible: true, decorated: true, fullscreen: false,
      });
    } finally {
      await app.quit();
    }
  });

  test('local storage of the page survives a restart', async () => {
    const app = await startApp();
    try {
      await app.execute("localStorage.setItem('lv2:probe', 'kept')");
      await app.restart();
      assert.equal(await app.execute("return localStorage.getItem('lv2:probe')"), 'kept');
    } finally {
      await app.quit();
    }
  });

  test('a saved state of a hidden window still opens a visible window of the saved size', async () => {
    const folders = await makeFolders();
    await mkdir(join(folders.config, 'com.quorvel.lorvane2'), { recursive: true });
    await writeFile(windowStateFile(folders), JSON.stringify({ main: { width: 900, height: 600, x: 40, y: 30, visible: false } }));
    const app = await startApp({ folders });
    try {
      assert.equal((await viewableWindows('Quorvel Docs')).length, 1);
      assert.deepEqual(await app.session.windowRect(), { x: 40, y: 30, width: 900, height: 600 });
    } finally {
      await app.quit();
    }
  });

  test('a missing or broken state file gives the configured size', async () => {
    const cases = [
      { what: 'no file', text: null },
      { what: 'not JSON', text: '{"main": {"width": 900,' },
      { what: 'an empty file', text: '' },
      { what: 'a list', text: '[1, 2]' },
      { what: 'sizes of the wrong kind', text: '{"main": {"width": "900", "height": 500.5}}' },
      { what: 'a size out of range', text: '{"main": {"width": -4, "height": 99999999}}' },
    ];
    for (const { what, text } of cases) {
      const folders = await makeFolders();
      if (text !== null) {
        await mkdir(join(folders.config, 'com.quorvel.lorvane2'), { recursive: true });
        await writeFile(windowStateFile(folders), text);
      }
      const app = await startApp({ folders });
      try {
        assert.deepEqual(await app.execute('return [innerWidth, innerHeight]'), [1150, 760], what);
      } finally {
        await app.quit();
      }
    }
  });
});

// The name an automation run claims: identifier, user id and a 64-bit FNV-1a hash of its configuration folder.
function instanceName(folders) {
  let hash = 14695981039346656037n;
  for (const byte of Buffer.from(join(folders.config, 'com.quorvel.lorvane2'))) {
    hash ^= BigInt(byte);
    hash = (hash * 1099511628211n) & 0xffffffffffffffffn;
  }
  return `com.quorvel.lorvane2-${process.getuid()}-${hash.toString(16).padStart(16, '0')}`;
}

describe('single instance', () => {
  test('a name held by another user is not handed over to: the app starts on its own', async (t) => {
    if (process.getuid() !== 0) return t.skip('needs root to listen as another user');
    const folders = await makeFolders();
    // A stranger (user "nobody") listening on the app's name reports what it is sent. Python, because
    // Node pads abstract socket names to the full address length.
    const stranger = spawn('python3', ['-c', [
      'import socket, sys',
      'server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)',
      "server.bind('\\0' + sys.argv[1])",
      'server.listen(1)',
      "print('listening', flush=True)",
      'connection, _ = server.accept()',
      "data = b''",
      'while chunk := connection.recv(64): data += chunk',
      'print(repr(data), flush=True)',
    ].join('\n'), instanceName(folders)], { uid: 65534, gid: 65534, stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    stranger.stdout.on('data', (chunk) => (output += chunk));
    try {
      await waitFor(() => output.includes('listening'), { what: 'the stranger to listen' });
      const app = await startApp({ folders });
      try {
        assert.equal(await app.title(), 'Quorvel Docs');
        assert.equal((await viewableWindows('Quorvel Docs')).length, 1);
        await waitFor(() => output.split('\n').length > 2, { what: 'the connection to end' });
        assert.deepEqual(output.split('\n').filter(Boolean), ['listening', "b''"], 'the stranger got no note');
      } finally {
        await app.quit();
      }
    } finally {
      stranger.kill('SIGTERM');
    }
  });
});

describe('start failures', () => {
  test('without a display the start stops with exit code 101 and says why', async () => {
    const folders = await makeFolders();
    const env = appEnvironment(folders);
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const child = spawn(binary, ['--automation'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    assert.deepEqual(await exitOf(child), { code: 101, signal: null });
    assert.equal(stderr, 'internal error: error while running the application: cannot open the display\n');
  });
});
