// Settings in the real app: what is stored under "lv2:settings" survives a restart and is applied to the
// root element (classes, CSS variables, spell-check attributes) and the body, and the theme's tokens and
// zoom reach the rendered page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';

// Whether the zoomed root element covers the window exactly: a small probe in its bottom right corner
// is what the window's last pixel shows. Boxes measured inside a zoomed element count in its own units,
// so the probe is checked by hit testing rather than by comparing rectangles.
const FILLS_WINDOW = `
  function fillsWindow(root) {
    const probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;right:0;bottom:0;width:4px;height:4px;z-index:2147483647';
    const position = root.style.position;
    root.style.position = 'relative';
    root.append(probe);
    const hit = document.elementFromPoint(innerWidth - 1, innerHeight - 1);
    probe.remove();
    root.style.position = position;
    return hit === probe;
  }`;

// What the page shows of the applied settings, read once the root element exists.
function appliedSettings(app) {
  return waitFor(
    () =>
      app.execute(`${FILLS_WINDOW}
        const root = document.querySelector('.app');
        // The frame sets the body's classes just after it renders the root element.
        if (!root || document.body.className === '') return false;
        const style = getComputedStyle(root);
            return {
          rootClass: root.className,
          bodyClass: document.body.className,
          zoom: root.style.getPropertyValue('--zoom'),
          fontUi: root.style.getPropertyValue('--font-ui'),
          primary: style.getPropertyValue('--primary').trim(),
          primaryForeground: style.getPropertyValue('--primary-foreground').trim(),
          ring: style.getPropertyValue('--ring').trim(),
          bodyPrimary: getComputedStyle(document.body).getPropertyValue('--primary').trim(),
          spellcheck: root.getAttribute('spellcheck'),
          lang: root.getAttribute('lang'),
          welcome: document.querySelector('.welcome p')?.textContent ?? null,
          stored: localStorage.getItem('lv2:settings'),
          fills: fillsWindow(root),
        };`),
    { what: 'the root element' },
  );
}

async function storeSettingsAndRestart(app, settings) {
  await app.execute('localStorage.setItem("lv2:settings", arguments[0])', [JSON.stringify(settings)]);
  await app.restart();
  return appliedSettings(app);
}

describe('settings', () => {
  let app;

  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test('a first start applies the defaults', async () => {
    const applied = await appliedSettings(app);
    // The test session has no dark preference, so "auto" resolves to light.
    assert.match(applied.rootClass, /^app preset-stone (light|dark)$/);
    assert.equal(applied.bodyClass, applied.rootClass.replace(/^app /, ''));
    assert.equal(applied.zoom, '1');
    assert.equal(applied.fontUi, '"Inter Variable", Inter, system-ui, sans-serif');
    assert.equal(applied.spellcheck, 'true');
    assert.equal(applied.lang, null);
    assert.equal(applied.fills, true);
  });

  test('stored settings survive a restart and change the root classes and variables', async () => {
    const applied = await storeSettingsAndRestart(app, {
      theme: 'dark',
      basePreset: 'slate',
      zoom: 125,
      accent: '#1e3a8a',
      uiFont: 'jetbrains',
      spellcheck: 'fr',
      language: 'de',
    });
    assert.equal(applied.rootClass, 'app preset-slate dark');
    assert.equal(applied.bodyClass, 'preset-slate dark');
    assert.equal(applied.zoom, '1.25');
    assert.equal(applied.fontUi, '"JetBrains Mono", ui-monospace, monospace');
    assert.equal(applied.primary, '#1e3a8a');
    assert.equal(applied.ring, '#1e3a8a');
    assert.equal(applied.primaryForeground, '#fff');
    // What is rendered straight under the body keeps the preset's own primary colour.
    assert.equal(applied.bodyPrimary, 'oklch(92.9% .013 255.508)');
    assert.equal(applied.spellcheck, 'true');
    assert.equal(applied.lang, 'fr');
    assert.equal(applied.welcome, 'Zum Schreiben einen Workspace-Ordner öffnen.');
    assert.equal(applied.fills, true, 'the zoomed root fills the window');
    // The frame reads the settings but writes them only on a change.
    assert.deepEqual(JSON.parse(applied.stored).basePreset, 'slate');
  });

  test('the preset tokens apply without a custom accent, and spell checking can be switched off', async () => {
    const applied = await storeSettingsAndRestart(app, {
      theme: 'dark',
      basePreset: 'slate',
      zoom: 160,
      spellcheck: 'off',
      language: 'en',
    });
    assert.equal(applied.rootClass, 'app preset-slate dark');
    assert.equal(applied.ring, 'oklch(55.1% .027 264.364)');
    assert.equal(applied.primary, 'oklch(92.9% .013 255.508)');
    assert.equal(applied.spellcheck, 'false');
    assert.equal(applied.lang, null);
    assert.equal(applied.zoom, '1.6');
    assert.equal(applied.welcome, 'Open a workspace folder to start writing.');
    assert.equal(applied.fills, true, 'the zoomed root fills the window at 160 %');
  });

  test('damaged stored settings give the defaults', async () => {
    await app.execute('localStorage.setItem("lv2:settings", "{not json")');
    await app.restart();
    const applied = await appliedSettings(app);
    assert.match(applied.rootClass, /^app preset-stone (light|dark)$/);
    assert.equal(applied.zoom, '1');
  });

  test('the zoomed root fills the window at the smallest zoom', async () => {
    const applied = await storeSettingsAndRestart(app, { zoom: 80 });
    assert.equal(applied.zoom, '0.8');
    assert.equal(applied.fills, true);
  });
});
