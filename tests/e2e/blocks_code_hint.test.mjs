// The editor's own blocks in the real app: hints, page links and highlighted code blocks, on a page written
// to disk beforehand the way a user's workspace holds it.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { CODE_LINE_TOPS, openWorkspaceFromWelcome } from './actions.mjs';
import { ENTER, SELECT_ALL } from './keys.mjs';

const TARGET = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2e01';
const FOLDER = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2e02';
const BLOCKS = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2e03';
const OTHER = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2e04';
const LINES = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2e05';
const MISSING = '1b7c0e52-5a8e-4d55-9a57-0f3b8c1d2eff';

// Texts built to run script if they ever became markup.
const HINT_ATTACK = '<img src=x onerror="window.__pwned = \'hint\'">';
const LABEL_ATTACK = '<img src=x onerror="window.__pwned = \'label\'">';

const text = (value) => ({ type: 'text', text: value, styles: {} });
const pageLink = (pageId, label) => ({ type: 'pageLink', props: { pageId, label } });
const block = (id, type, props, content) => ({ id, type, props, content, children: [] });

const PAGE = [
  block('h0000000-0000-4000-8000-000000000001', 'heading', { level: 1 }, [text('Blocks')]),
  block('h0000000-0000-4000-8000-000000000002', 'hint', { style: 'note' }, [text(`${HINT_ATTACK} Careful`)]),
  block('h0000000-0000-4000-8000-000000000003', 'paragraph', {}, [
    text('See '),
    pageLink(TARGET, 'Old title'),
    text(' or '),
    pageLink(MISSING, ''),
    text(' or '),
    pageLink(MISSING, LABEL_ATTACK),
    text(' or '),
    pageLink(FOLDER, 'Archive'),
  ]),
  block('h0000000-0000-4000-8000-000000000004', 'codeBlock', { language: 'py' }, [text('def add(a, b):\n\n    return a + b')]),
  block('h0000000-0000-4000-8000-000000000005', 'codeBlock', { language: 'mermaid' }, [text('graph TD; A-->B')]),
  block('h0000000-0000-4000-8000-000000000008', 'codeBlock', { language: 'constructor' }, [text('new Thing()')]),
  block('h0000000-0000-4000-8000-000000000006', 'hint', { style: 'success' }, [text('Enter here')]),
  block('h0000000-0000-4000-8000-000000000007', 'paragraph', {}, []),
];
const NOTE_HINT = PAGE[1].id;
const PY_CODE = PAGE[3].id;
const ENTER_HINT = PAGE[6].id;

// Code with an empty middle line, plain and highlighted: highlighting splits the text at its tokens.
const LINE_BLOCKS = [
  block('l0000000-0000-4000-8000-000000000001', 'codeBlock', { language: 'text' }, [text('first\n\nthird')]),
  block('l0000000-0000-4000-8000-000000000002', 'codeBlock', { language: 'python' }, [text('first = 1\n\nthird = first')]),
  block('l0000000-0000-4000-8000-000000000003', 'paragraph', {}, []),
];

async function writeWorkspace(folder) {
  await mkdir(join(folder, 'pages'));
  const manifest = {
    version: 1,
    pages: [
      { id: TARGET, title: 'Target', kind: 'page', icon: '🚀', children: [] },
      { id: FOLDER, title: 'Archive', kind: 'folder', children: [] },
      { id: BLOCKS, title: 'Blocks', kind: 'page', children: [] },
      { id: OTHER, title: 'Other', kind: 'page', children: [] },
      { id: LINES, title: 'Lines', kind: 'page', children: [] },
    ],
  };
  await writeFile(join(folder, 'manifest.json'), JSON.stringify(manifest, null, 2));
  await writeFile(join(folder, 'pages', `${BLOCKS}.json`), JSON.stringify(PAGE));
  await writeFile(join(folder, 'pages', `${LINES}.json`), JSON.stringify(LINE_BLOCKS));
  await writeFile(join(folder, 'pages', `${TARGET}.json`), JSON.stringify([block('t1', 'paragraph', {}, [text('target body')])]));
}

// Puts the text cursor `offset` characters into the text of the element, as a click there would.
function placeCaret(app, css, offset) {
  return app.execute(
    `const [css, offset] = arguments;
     const element = document.querySelector(css);
     const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
     let left = offset, node, last = null;
     while ((node = walker.nextNode())) {
       last = node;
       if (left <= node.data.length) break;
       left -= node.data.length;
     }
     const range = document.createRange();
     if (node) range.setStart(node, left); else range.setStart(element, element.childNodes.length);
     range.collapse(true);
     element.closest('.bn-editor').focus();
     getSelection().removeAllRanges();
     getSelection().addRange(range);
     document.dispatchEvent(new Event('selectionchange'));`,
    [css, offset],
  );
}

const blockCss = (id, inner = '') => `.bn-editor [data-id="${id}"] ${inner}`.trim();

describe('hints, page links and code blocks', () => {
  let app;
  let workspace;
  const pageFile = () => join(workspace, 'pages', `${BLOCKS}.json`);
  const stored = async () => JSON.parse(await readFile(pageFile(), 'utf8'));
  const storedWhere = (check, what) =>
    waitFor(async () => {
      const blocks = await stored();
      return check(blocks) ? blocks : false;
    }, { what });

  async function openPage(id) {
    await app.click(`.tree .tree-row[data-id="${id}"]`);
    await waitFor(() => app.execute(`return document.querySelector('.tree .tree-row.selected')?.dataset.id === arguments[0]`, [id]), {
      what: `the page ${id} to be selected`,
    });
  }

  async function openBlocksPage() {
    await openPage(BLOCKS);
    // The React views of hints and chips draw a moment after the editor's own blocks.
    await app.waitForElement(blockCss(NOTE_HINT, '.lv-hint'), { timeout: 20000 });
    await app.waitForElement(blockCss(PY_CODE), { timeout: 20000 });
  }

  before(async () => {
    workspace = await mkdtemp(join(tmpdir(), 'quorvel-blocks-'));
    await writeWorkspace(workspace);
    app = await startApp();
    await openWorkspaceFromWelcome(app, workspace);
    await app.waitForElement(`.tree .tree-row[data-id="${BLOCKS}"]`);
    await openBlocksPage();
  });
  after(async () => {
    await app?.quit();
    if (workspace) await rm(workspace, { recursive: true, force: true });
  });

  test('the page draws its hint, its links and its code, and no stored text becomes markup', async () => {
    const drawn = await app.execute(
      `const [note] = arguments;
       const hint = document.querySelector('.bn-editor [data-id="' + note + '"] .lv-hint');
       const chips = [...document.querySelectorAll('.bn-editor .page-link-chip')].map((chip) => ({
         missing: chip.classList.contains('missing'),
         icon: chip.querySelector('.page-link-icon').textContent,
         label: chip.querySelector('.page-link-label').textContent,
         title: chip.title,
       }));
       return {
         style: hint.dataset.hintStyle,
         tooltip: hint.querySelector('.lv-hint-iconbtn').title,
         text: hint.querySelector('.lv-hint-content').textContent,
         handlers: document.querySelectorAll('[onerror]').length,
         card: getComputedStyle(hint.closest('.bn-block')).backgroundColor,
         chips,
       };`,
      [NOTE_HINT],
    );
    // The whole block is the card, on the info colour at 8 %.
    const drawnCard = drawn.card;
    assert.match(drawnCard, /0\.08\)$/);
    assert.deepEqual(drawn, {
      style: 'info',
      tooltip: 'Info hint — click to change style',
      text: `${HINT_ATTACK} Careful`,
      handlers: 0,
      card: drawnCard,
      chips: [
        { missing: false, icon: '🚀', label: 'Target', title: 'Target' },
        { missing: true, icon: '🔗', label: 'Untitled', title: 'Linked page was deleted' },
        { missing: true, icon: '🔗', label: LABEL_ATTACK, title: 'Linked page was deleted' },
        { missing: true, icon: '🔗', label: 'Archive', title: 'Linked page was deleted' },
      ],
    });

    // Stored "py" is labelled as stored and highlighted as Python; "mermaid" shows its name; "constructor",
    // a name every object answers to, is a language of no one and shows as stored.
    const labels = await waitFor(
      () => app.execute(`const labels = [...document.querySelectorAll('.code-lang-trigger')]; return labels.length === 3 && labels.map((b) => b.firstChild.textContent)`),
      { what: 'the labels of the three code blocks' },
    );
    assert.deepEqual(labels, ['py', 'Mermaid', 'constructor']);
    const colours = await waitFor(
      () =>
        app.execute(
          `const spans = document.querySelectorAll(arguments[0]);
           return spans.length > 3 ? [...new Set([...spans].map((span) => getComputedStyle(span).color))] : false;`,
          [blockCss(PY_CODE, 'code span.shiki')],
        ),
      { what: 'highlighted spans in the py block', timeout: 20000 },
    );
    assert.ok(colours.length >= 3, `token colours: ${colours}`);
    const spellcheck = await app.execute(
      `return [...document.querySelectorAll('.bn-editor [data-content-type="codeBlock"]')].map((e) => e.getAttribute('spellcheck'))`,
    );
    assert.deepEqual(spellcheck, ['false', 'false', 'false']);
    assert.equal(await app.execute('return window.__pwned ?? null'), null);
  });

  test('Enter adds a line to a hint, and on the empty last line leaves it', async () => {
    const content = blockCss(ENTER_HINT, '.lv-hint-content');
    await placeCaret(app, content, 'Enter here'.length);
    const editor = await app.find('.bn-editor');
    await editor.type(ENTER);
    const caret = await waitFor(
      () =>
        app.execute(
          `const hint = document.querySelector(arguments[0]);
           if (!hint) return false;
           const content = hint.querySelector('.bn-inline-content');
           return {
             line: getComputedStyle(hint).getPropertyValue('--lv-caret-line').trim(),
             nativeCaret: getComputedStyle(content).caretColor,
             drawn: getComputedStyle(content, '::after').width,
           };`,
          [blockCss(ENTER_HINT, '.lv-hint-caret')],
        ),
      { what: 'the drawn caret on the empty line' },
    );
    assert.deepEqual(caret, { line: '1', nativeCaret: 'rgba(0, 0, 0, 0)', drawn: '1.5px' });
    await editor.type(`${ENTER}after`);
    const blocks = await storedWhere((current) => current.some((b) => b.content?.[0]?.text === 'after'), 'the paragraph after the hint');
    const at = blocks.findIndex((b) => b.id === ENTER_HINT);
    assert.deepEqual(blocks[at].content, [text('Enter here')]);
    assert.equal(blocks[at + 1].type, 'paragraph');
    assert.deepEqual(blocks[at + 1].content, [text('after')]);
    // The unknown stored style was saved as it was.
    assert.equal(blocks.find((b) => b.id === NOTE_HINT).props.style, 'note');
  });

  test('the style menu marks the shown style and stores the one picked', async () => {
    await app.click(blockCss(NOTE_HINT, '.lv-hint-iconbtn'));
    const menu = await app.execute(
      `return [...document.querySelectorAll(arguments[0])].map((b) => [b.dataset.hintStyle, b.textContent])`,
      [blockCss(NOTE_HINT, '.lv-hint-menu button')],
    );
    assert.deepEqual(menu, [
      ['info', 'Info✓'],
      ['success', 'Success'],
      ['warning', 'Warning'],
      ['danger', 'Danger'],
    ]);
    await app.click(blockCss(NOTE_HINT, '.lv-hint-menu button[data-hint-style="warning"]'));
    await storedWhere((blocks) => blocks.find((b) => b.id === NOTE_HINT).props.style === 'warning', 'the warning style');
    assert.equal((await app.findAll(blockCss(NOTE_HINT, '.lv-hint-menu'))).length, 0);
    assert.equal(await app.execute(`return document.querySelector(arguments[0]).dataset.hintStyle`, [blockCss(NOTE_HINT, '.lv-hint')]), 'warning');
  });

  test('a link follows its target through a rename, the bin and a restore', async () => {
    const chip = () =>
      app.execute(`const chip = document.querySelector('.bn-editor .page-link-chip');
                   return { missing: chip.classList.contains('missing'), label: chip.textContent, title: chip.title }`);
    await app.click(`.tree .tree-row[data-id="${TARGET}"] [aria-label="Rename"]`);
    const input = await app.waitForElement(`.tree .tree-row[data-id="${TARGET}"] .rename-input`);
    await input.type(`${SELECT_ALL}Launch plan${ENTER}`);
    await waitFor(async () => (await chip()).label === '🚀Launch plan', { what: 'the chip to show the new title' });

    await app.click(`.tree .tree-row[data-id="${TARGET}"] [aria-label="Move to bin"]`);
    await waitFor(async () => (await chip()).missing, { what: 'the chip to show the page as deleted' });
    assert.deepEqual(await chip(), { missing: true, label: '🔗Old title', title: 'Linked page was deleted' });
    // A click on a missing link opens nothing.
    await app.click('.bn-editor .page-link-chip');
    assert.equal(await app.execute(`return document.querySelector('.tree .tree-row.selected')?.dataset.id`), BLOCKS);

    await app.click('.bin-head');
    await app.click(`.bin-row[data-id="${TARGET}"] [aria-label="Restore"]`);
    await waitFor(async () => !(await chip()).missing, { what: 'the chip to work again' });
    await app.click('.bn-editor .page-link-chip');
    await waitFor(() => app.execute(`return document.querySelector('.tree .tree-row.selected')?.dataset.id === arguments[0]`, [TARGET]), {
      what: 'the linked page to open',
    });
    await openBlocksPage();
  });

  test('line numbers count the lines of one block and come back when the page is opened again', async () => {
    await placeCaret(app, blockCss(PY_CODE, 'code'), 3);
    await app.waitForElement('.code-lang.active .code-ln-btn');
    const button = await app.find('.code-lang.active .code-ln-btn');
    assert.equal(await button.attribute('title'), 'Show line numbers');
    await button.click();
    const numbers = () =>
      waitFor(
        () =>
          app.execute(`const rows = [...document.querySelectorAll('.code-gutter > div')];
                       return rows.length === 3 ? rows.map((row) => [row.textContent, parseFloat(row.style.top)]) : false`),
        { what: 'three line numbers' },
      );
    const first = await numbers();
    assert.deepEqual(first.map(([label]) => label), ['1', '2', '3']);
    const [one, two, three] = first.map(([, top]) => top);
    assert.ok(two > one && three > two, `tops ${one} ${two} ${three}`);
    // The empty line is placed by arithmetic; the measured lines sit on whole pixels.
    assert.ok(Math.abs(two - one - (three - two)) < 2, `the empty line sits one line below the first: ${one} ${two} ${three}`);
    const key = await app.execute(`return localStorage.getItem(arguments[0])`, [`lv2:lnums:${BLOCKS}`]);
    assert.deepEqual(JSON.parse(key), [PY_CODE]);
    assert.equal(await app.execute(`return document.querySelector(arguments[0]).classList.contains('lv-linenums')`, [blockCss(PY_CODE, '[data-content-type="codeBlock"]')]), true);

    await openPage(OTHER);
    await openBlocksPage();
    const again = await numbers();
    assert.deepEqual(again.map(([label]) => label), ['1', '2', '3']);
    assert.equal((await app.findAll('.code-gutter')).length, 1);
    assert.equal(await app.execute(`return document.querySelectorAll('.code-ln-btn.on').length`), 1);
  });

  test('an empty middle line is numbered one line below the first, and every number sits on its line', async () => {
    const codes = LINE_BLOCKS.filter((b) => b.type === 'codeBlock');
    await app.execute(`localStorage.setItem(arguments[0], JSON.stringify(arguments[1]))`, [`lv2:lnums:${LINES}`, codes.map((b) => b.id)]);
    await openPage(LINES);
    // The highlighted block has its tokens drawn, and every block its three numbers.
    await app.waitForElement(blockCss(codes[1].id, 'code span'), { timeout: 20000 });
    const placed = await waitFor(
      () =>
        app.execute(
          `const [ids] = arguments;
           const gutters = [...document.querySelectorAll('.code-gutter')];
           if (gutters.length !== ids.length || gutters.some((g) => g.children.length !== 3)) return false;
           const column = document.querySelector('.editor-wrap').getBoundingClientRect();
           // The row of each line that holds text, relative to the column as the numbers are placed.
           const rows = (id) => (${CODE_LINE_TOPS})(document.querySelector('.bn-editor [data-id="' + id + '"] code')).map((top) => (top === null ? null : top - column.top));
           return ids.map((id, index) => ({
             numbers: [...gutters[index].children].map((row) => [row.textContent, parseFloat(row.style.top)]),
             rows: rows(id),
           }));`,
          [codes.map((b) => b.id)],
        ),
      { what: 'three line numbers in every code block' },
    );
    for (const [index, { numbers, rows }] of placed.entries()) {
      const case_ = `${codes[index].props.language}: numbers ${JSON.stringify(numbers)}, rows ${JSON.stringify(rows)}`;
      assert.deepEqual(numbers.map(([label]) => label), ['1', '2', '3'], case_);
      const [one, two, three] = numbers.map(([, top]) => top);
      assert.equal(rows[1], null, case_);
      assert.ok(Math.abs(one - rows[0]) < 2 && Math.abs(three - rows[2]) < 2, `each number on its line, ${case_}`);
      assert.ok(Math.abs(two - one - (three - two)) < 2 && two - one > 5, `the empty line one line below the first, ${case_}`);
    }
    await openBlocksPage();
  });

  test('the picker offers the languages but diagrams and charts, and keeps the text cursor', async () => {
    await placeCaret(app, blockCss(PY_CODE, 'code'), 5);
    const caret = () =>
      app.execute(`const selection = getSelection();
                   const code = document.querySelector(arguments[0]);
                   const range = document.createRange();
                   range.setStart(code, 0);
                   range.setEnd(selection.anchorNode, selection.anchorOffset);
                   return { inside: code.contains(selection.anchorNode), offset: range.toString().length, focused: document.activeElement.classList.contains('bn-editor') }`, [
        blockCss(PY_CODE, 'code'),
      ]);
    assert.deepEqual(await caret(), { inside: true, offset: 5, focused: true });
    await (await app.waitForElement('.code-lang.active .code-lang-trigger')).click();
    const options = await app.execute(`return [...document.querySelectorAll('.code-lang.open .code-lang-opt')].map((b) => b.textContent)`);
    assert.equal(options.length, 30);
    assert.equal(options[0], 'Plain Text');
    assert.ok(!options.includes('Mermaid') && !options.includes('Chart'), `options: ${options}`);
    await app.execute(`[...document.querySelectorAll('.code-lang.open .code-lang-opt')].find((b) => b.textContent === 'Rust').scrollIntoView()`);
    const rust = await app.execute(`return [...document.querySelectorAll('.code-lang.open .code-lang-opt')].find((b) => b.textContent === 'Rust')`);
    await rust.click();
    await storedWhere((blocks) => blocks.find((b) => b.id === PY_CODE).props.language === 'rust', 'the language to be stored');
    assert.equal((await app.findAll('.code-lang-menu')).length, 0);
    assert.deepEqual(await caret(), { inside: true, offset: 5, focused: true });
    assert.equal(await app.execute(`return document.querySelector('.code-lang.active .code-lang-trigger').firstChild.textContent`), 'Rust');
  });

  test('emoji draw in colour', async () => {
    // A colour emoji font gives the glyph coloured pixels; without one it is a grey or empty box.
    const coloured = await app.execute(
      `const canvas = document.createElement('canvas');
       canvas.width = canvas.height = 64;
       const context = canvas.getContext('2d');
       context.font = '48px ' + getComputedStyle(document.querySelector('.page-link-icon')).fontFamily;
       context.textBaseline = 'top';
       context.fillText('🚀', 4, 4);
       const pixels = context.getImageData(0, 0, 64, 64).data;
       let count = 0;
       for (let i = 0; i < pixels.length; i += 4) {
         const [r, g, b, a] = [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]];
         if (a > 0 && Math.max(r, g, b) - Math.min(r, g, b) > 60) count++;
       }
       return count;`,
    );
    assert.ok(coloured > 50, `coloured pixels of the emoji: ${coloured}`);
  });
});
