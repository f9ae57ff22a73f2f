// Markdown conversion inside the packaged web view: raw HTML in Markdown runs nothing, neither while it is
// converted nor when its blocks are shown in the editor, and a 5 MB text converts without holding the window.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';

// Each form sets window.pwned when it runs; the script element too, were it ever inserted into the page.
const HOSTILE = [
  '# Raw HTML',
  '<script>window.pwned = "script"</script>',
  '<img src="missing.png" onerror="window.pwned = \'img\'">',
  'Inline <img src=gone.png onerror=window.pwned=\'inline\'> and <svg onload="window.pwned = \'svg\'"></svg> text',
  '<iframe src="javascript:parent.pwned = \'iframe\'"></iframe>',
  '<details open ontoggle="window.pwned = \'details\'"><summary>more</summary>inside</details>',
  '<div onmouseover="window.pwned = \'hover\'">area</div>',
  'last line',
].join('\n\n');

let app;
let workspace;

before(async () => {
  workspace = await mkdtemp(join(tmpdir(), 'quorvel-markdown-'));
  app = await startApp();
  await app.session.setTimeouts({ script: 280000 });
  await app.waitForElement('.welcome');
});

after(async () => {
  await app?.quit();
  if (workspace) await rm(workspace, { recursive: true, force: true });
});

function convert(converter, input) {
  return app.executeAsync(
    `const [converter, input, done] = arguments;
     window.quorvelConverters[converter](input).then(
       (result) => done({ result }),
       (error) => done({ error: String(error?.message ?? error) }),
     );`,
    [converter, input],
  );
}

describe('raw HTML in Markdown', () => {
  test('runs nothing while converting or when its blocks are shown in the editor', async () => {
    const { result: blocks, error } = await convert('markdownToBlocks', HOSTILE);
    assert.equal(error, undefined);
    assert.equal(blocks.at(-1).content.at(-1).text, 'last line');
    assert.equal(await app.execute('return window.pwned ?? null'), null, 'nothing ran while converting');

    const id = randomUUID();
    await mkdir(join(workspace, 'pages'), { recursive: true });
    await writeFile(join(workspace, 'pages', `${id}.json`), JSON.stringify(blocks));
    await writeFile(
      join(workspace, 'manifest.json'),
      JSON.stringify({ version: 1, pages: [{ id, title: 'Raw HTML', kind: 'page', children: [] }] }),
    );
    await app.answerDialogs(workspace);
    await app.click('.welcome .open-workspace');
    await (await app.waitForElement(`.tree .tree-row[data-id="${id}"]`)).click();
    await waitFor(() => app.execute(`return document.querySelector('.bn-editor')?.textContent.includes('last line') ?? false`), {
      what: 'the page to be shown',
    });

    // Every image the editor shows has finished loading (or failing) before the flag is read.
    await waitFor(() => app.execute(`return [...document.querySelectorAll('.bn-editor img')].every((img) => img.complete)`), {
      what: 'the images to settle',
    });
    await new Promise((resolve) => setTimeout(resolve, 500));

    assert.equal(await app.execute('return window.pwned ?? null'), null, 'nothing ran in the editor');
    const found = await app.execute(
      `const editor = document.querySelector('.bn-editor');
       return {
         scripts: editor.querySelectorAll('script, iframe, object, embed').length,
         handlers: [...editor.querySelectorAll('*')].flatMap((el) => [...el.attributes].map((a) => a.name)).filter((name) => name.startsWith('on')),
         javascriptUrls: [...editor.querySelectorAll('[src], [href]')].map((el) => el.getAttribute('src') ?? el.getAttribute('href')).filter((url) => /^\\s*javascript:/i.test(url)),
       };`,
    );
    assert.deepEqual(found, { scripts: 0, handlers: [], javascriptUrls: [] });
  });
});

// Runs a conversion in the page and waits for its answer by polling, so a slow machine only makes it longer.
async function convertInPage(script, args, what) {
  await app.execute(
    `window.conversionAnswer = null;
     (async () => { ${script} })().then(
       (answer) => { window.conversionAnswer = answer; },
       (error) => { window.conversionAnswer = { error: String(error?.message ?? error) }; },
     );`,
    args,
  );
  return waitFor(() => app.execute('return window.conversionAnswer'), { what, timeout: 280000, interval: 1000 });
}

describe('a 5 MB Markdown text', () => {
  test('converts to blocks', async () => {
    const imported = await convertInPage(
      `const unit = (n) => '## Section ' + n + '\\n\\nSome *text* with H~2~O, x^2^ and a [link](https://example.com/' + n + ').\\n\\n' +
         '- one\\n- two\\n  - nested\\n\\n{% hint style="warning" %}\\nCareful ' + n + '\\n{% endhint %}\\n\\n' +
         '\`\`\`js\\nconst a = ' + n + ';\\n\`\`\`\\n\\n| a | b |\\n| - | - |\\n| ' + n + ' | 2 |\\n\\n';
       let text = '';
       let sections = 0;
       while (text.length < 5 * 1024 * 1024) text += unit(sections++);
       // The window's timers keep firing while the text converts: the conversion does not hold its thread.
       let ticks = 0;
       let longest = 0;
       let last = performance.now();
       const timer = setInterval(() => {
         const now = performance.now();
         longest = Math.max(longest, now - last);
         last = now;
         ticks += 1;
       }, 20);
       const blocks = await window.quorvelConverters.markdownToBlocks(text);
       clearInterval(timer);
       const count = (type) => blocks.filter((block) => block.type === type).length;
       return { size: text.length, sections, blocks: blocks.length, headings: count('heading'), hints: count('hint'), tables: count('table'), ticks, longest };`,
      [],
      'the import of 5 MB',
    );
    assert.equal(imported.error, undefined);
    assert.ok(imported.size >= 5 * 1024 * 1024);
    const { sections, ticks, longest } = imported;
    console.log(`5 MB converted while the window's 20 ms timer fired ${ticks} times, its longest gap ${Math.round(longest)} ms`);
    assert.ok(ticks > 1, 'the window went on running while the text converted');
    assert.deepEqual(imported, { size: imported.size, sections, blocks: 7 * sections, headings: sections, hints: sections, tables: sections, ticks, longest });
  });
});
