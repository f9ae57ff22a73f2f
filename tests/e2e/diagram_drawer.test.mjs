// The diagrams' drawer is a web process of its own that can die or be held by one drawing: the app outlives
// it. Killed with SIGKILL ten times in a row, idle or while drawing, it is replaced each time and the
// diagrams waiting for it are drawn by the new one; a diagram too heavy to draw ends with its error in its
// block while the diagram after it is drawn.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { processesBelow, sleep, startApp, waitFor } from './harness.mjs';
import { openPageInNewEditor, openWorkspaceFromWelcome, writeWorkspace } from './actions.mjs';

const text = (value) => [{ type: 'text', text: value, styles: {} }];
const paragraph = (id, value) => ({ id, type: 'paragraph', props: {}, content: text(value), children: [] });
const diagram = (id, source) => ({ id, type: 'diagram', props: { source }, children: [] });

const FLOWCHART = 'flowchart LR\n  A[Start] --> B{Decision}\n  B -->|Yes| C[Continue]\n  B -->|No| D[Stop]';
const SEQUENCE = 'sequenceDiagram\n  participant App\n  participant API\n  App->>API: Request\n  API-->>App: Response';

// A mind map of 2,000 nodes, forty branches of fifty leaves.
function heavyMindmap() {
  const lines = ['mindmap', '  root((Everything))'];
  for (let branch = 0; branch < 40; branch++) {
    lines.push(`    branch${branch}`);
    for (let leaf = 0; leaf < 49; leaf++) lines.push(`      leaf${branch}x${leaf}`);
  }
  return lines.join('\n');
}

const PAGES = {
  drawings: {
    id: '0d0d0d0d-0000-4000-8000-000000000001',
    title: 'Drawings',
    blocks: [diagram('d-flow', FLOWCHART), diagram('d-seq', SEQUENCE), paragraph('p-end', 'End')],
  },
  heavy: {
    id: '0d0d0d0d-0000-4000-8000-000000000002',
    title: 'Heavy',
    blocks: [diagram('d-heavy', heavyMindmap()), diagram('d-after', FLOWCHART), paragraph('p-heavy-end', 'After')],
  },
};

// The drawer's web process, of the app's two: the one that, held still, leaves the window's page answering.
// Their start order does not tell them apart (the window's page may move to a new process as it loads).
async function drawerProcess(app) {
  const web = await waitFor(
    async () => {
      const found = (await processesBelow(app.driver.pid)).filter(
        (process) => process.name.startsWith('WebKitWebProces') && !process.ended,
      );
      return found.length === 2 ? found : null;
    },
    { timeout: 20000, what: "the app's two web processes" },
  );
  for (const candidate of web) {
    process.kill(candidate.pid, 'SIGSTOP');
    const answered = await Promise.race([app.execute('return true'), sleep(3000).then(() => false)]);
    process.kill(candidate.pid, 'SIGCONT');
    if (answered) return candidate.pid;
  }
  throw new Error('no web process of the app is the drawer');
}

const MERMAID_CONFIG = { startOnLoad: false, securityLevel: 'strict', htmlLabels: false };

describe('the diagram drawer', () => {
  let app;
  let workspace;

  // The SVG a diagram block shows, once it holds a drawing.
  function drawing(blockId, timeout = 30000) {
    return waitFor(
      () =>
        app.execute(
          `const svg = document.querySelector('.bn-block[data-id="' + arguments[0] + '"] .lv-visual-svg')?.shadowRoot?.querySelector('svg');
           return svg && svg.querySelector('g') ? svg.outerHTML : null;`,
          [blockId],
        ),
      { timeout, what: `block ${blockId} to be drawn` },
    );
  }

  const openPage = (page) => openPageInNewEditor(app, page);

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-drawer-'));
    await writeWorkspace(workspace, Object.values(PAGES));
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('ten kills in a row, idle and while drawing: each drawer is replaced and every diagram drawn', async () => {
    await openPage(PAGES.drawings);
    await drawing('d-flow');
    await drawing('d-seq');
    const killed = [];
    for (let round = 0; round < 10; round++) {
      const drawer = await drawerProcess(app);
      assert.ok(!killed.includes(drawer), `round ${round}: a new drawer`);
      // Every other round the drawer dies while drawing: the drawing it held is drawn by the next one.
      const drawn = round % 2 === 1 ? app.invoke('host/draw_diagram', { source: SEQUENCE, config: MERMAID_CONFIG }) : null;
      process.kill(drawer, 'SIGKILL');
      killed.push(drawer);
      const answer = await (drawn ?? app.invoke('host/draw_diagram', { source: FLOWCHART, config: MERMAID_CONFIG }));
      assert.ok(typeof answer.svg === 'string' && answer.svg.includes('<g'), `round ${round}: ${JSON.stringify(answer).slice(0, 200)}`);
    }
    assert.equal(await app.execute('return document.title.length > 0'), true, 'the window lives on');
    // The page's own diagrams are drawn anew by the last drawer.
    await openPage(PAGES.drawings);
    for (const label of ['Start', 'Decision', 'Continue', 'Stop']) assert.ok((await drawing('d-flow')).includes(label), label);
    assert.ok((await drawing('d-seq')).includes('Request'));
    await app.keepScreenshot('drawer-after-ten-kills');
  });

  test('a diagram past the bounds shows its error in its block and the one after it is drawn', async () => {
    await openPage(PAGES.heavy);
    const error = await waitFor(
      () => app.execute(`return document.querySelector('.bn-block[data-id="d-heavy"] .lv-visual-error')?.textContent ?? null`),
      { timeout: 90000, what: "the heavy diagram's error" },
    );
    assert.match(error, /^the diagram (took more than \d+ seconds|needed more than \d+ MB) to draw$/);
    assert.ok((await drawing('d-after', 60000)).includes('Decision'));
    await app.keepScreenshot('drawer-past-its-bounds');
    // The drawer that replaced the held one draws on.
    const answer = await app.invoke('host/draw_diagram', { source: SEQUENCE, config: MERMAID_CONFIG });
    assert.ok(answer.svg.includes('Response'));
  });
});
