import { beforeEach, describe, expect, it } from "vitest";
import {
  accentForeground,
  ACCENT_SWATCHES,
  bodyClassName,
  DEFAULT_SETTINGS,
  effectiveTheme,
  fontFamilyFor,
  loadSettings,
  pageMaxWidth,
  readSystemPrefersDark,
  rootClassName,
  rootStyle,
  saveSettings,
  SETTINGS_KEY,
  spellcheckAttributes,
  watchSystemColorScheme,
  zoomFactor,
  type Settings,
} from "./appSettings";

beforeEach(() => {
  localStorage.clear();
});

const defaultsJson =
  '{"theme":"auto","basePreset":"stone","zoom":100,"width":"wide","accent":"default","uiFont":"inter",' +
  '"sidebarCollapsed":false,"sidebarWidth":272,"mdExportLayout":"ask","mdImportMapping":"ask","mdSplitLevel":1,' +
  '"mdPasteBehavior":"ask","spellcheck":"auto","language":"auto"}';

describe("loading", () => {
  const damaged: { name: string; text: string | null }[] = [
    { name: "nothing stored", text: null },
    { name: "an empty text", text: "" },
    { name: "text that is not JSON", text: "{zoom: 1" },
    { name: "JSON null", text: "null" },
    { name: "a JSON text", text: '"dark"' },
    { name: "a JSON list", text: '["dark"]' },
  ];

  it.each(damaged)("gives all defaults for $name", ({ text }) => {
    if (text !== null) localStorage.setItem(SETTINGS_KEY, text);
    const settings = loadSettings();
    expect(settings).toEqual(DEFAULT_SETTINGS);
    expect(settings).not.toBe(DEFAULT_SETTINGS);
  });

  const stored: { name: string; text: string; expected: Record<string, unknown> }[] = [
    { name: "one key", text: '{"zoom":120}', expected: { ...DEFAULT_SETTINGS, zoom: 120 } },
    { name: "the legacy font alone", text: '{"font":"x"}', expected: { ...DEFAULT_SETTINGS } },
    {
      name: "the legacy font beside a uiFont",
      text: '{"font":"x","uiFont":"system"}',
      expected: { ...DEFAULT_SETTINGS, uiFont: "system", font: "x" },
    },
    { name: "the first swatch", text: '{"accent":"#4fd8ff"}', expected: { ...DEFAULT_SETTINGS } },
    { name: "another swatch", text: '{"accent":"#7c9cff"}', expected: { ...DEFAULT_SETTINGS, accent: "#7c9cff" } },
    { name: "a value outside the choices", text: '{"width":"huge"}', expected: { ...DEFAULT_SETTINGS, width: "huge" } },
  ];

  it.each(stored)("reads $name over the defaults", ({ text, expected }) => {
    localStorage.setItem(SETTINGS_KEY, text);
    expect(loadSettings()).toEqual(expected);
  });

  it("gives the defaults when the font key is dropped", () => {
    localStorage.setItem(SETTINGS_KEY, '{"font":"x"}');
    expect("font" in loadSettings()).toBe(false);
  });
});

describe("saving", () => {
  it("writes the defaults as compact JSON in their key order", () => {
    saveSettings({ ...DEFAULT_SETTINGS });
    expect(localStorage.getItem(SETTINGS_KEY)).toBe(defaultsJson);
  });

  it("round-trips a changed object, unknown keys included", () => {
    localStorage.setItem(SETTINGS_KEY, '{"font":"x","uiFont":"system"}');
    const changed: Settings = { ...loadSettings(), theme: "dark", zoom: 130, accent: "#ff7ab2" };
    saveSettings(changed);
    expect(loadSettings()).toEqual(changed);
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? "")).toHaveProperty("font", "x");
  });

  it("turns the first swatch into the default at the next load", () => {
    saveSettings({ ...DEFAULT_SETTINGS, accent: ACCENT_SWATCHES[0] });
    expect(loadSettings().accent).toBe("default");
  });
});

describe("CSS values", () => {
  const foregrounds: { color: string; expected: string }[] = [
    { color: "#8c8c8c", expected: "#fff" },
    { color: "#8d8d8d", expected: "#111" },
    { color: "  #FFD166 ", expected: "#111" },
    { color: "8d8d8d", expected: "#111" },
    { color: "#000000", expected: "#fff" },
    { color: "abc", expected: "#000" },
    { color: "#12345", expected: "#000" },
    { color: "#gggggg", expected: "#000" },
    { color: "", expected: "#000" },
  ];
  it.each(foregrounds)("accentForeground($color) is $expected", ({ color, expected }) => {
    expect(accentForeground(color)).toBe(expected);
  });

  it("puts dark text on every swatch", () => {
    for (const swatch of ACCENT_SWATCHES) expect(accentForeground(swatch), swatch).toBe("#111");
  });

  const families: { key: string; expected: string }[] = [
    { key: "inter", expected: '"Inter Variable", Inter, system-ui, sans-serif' },
    { key: "jetbrains", expected: '"JetBrains Mono", ui-monospace, monospace' },
    { key: "cascadia", expected: '"Cascadia Code", ui-monospace, monospace' },
    { key: "comic", expected: '"Inter Variable", Inter, system-ui, sans-serif' },
  ];
  it.each(families)("fontFamilyFor($key)", ({ key, expected }) => {
    expect(fontFamilyFor(key)).toBe(expected);
  });

  const widths: { width: string; expected: string }[] = [
    { width: "narrow", expected: "640px" },
    { width: "wide", expected: "820px" },
    { width: "full", expected: "100%" },
    { width: "huge", expected: "820px" },
  ];
  it.each(widths)("pageMaxWidth($width) is $expected", ({ width, expected }) => {
    expect(pageMaxWidth(width)).toBe(expected);
  });

  const zooms: { zoom: number; expected: string }[] = [
    { zoom: 100, expected: "1" },
    { zoom: 125, expected: "1.25" },
    { zoom: 80, expected: "0.8" },
    { zoom: 160, expected: "1.6" },
  ];
  it.each(zooms)("zoom $zoom is written as $expected", ({ zoom, expected }) => {
    expect(zoomFactor(zoom)).toBe(expected);
  });

  it("sets only zoom and font with the default accent", () => {
    expect(rootStyle({ ...DEFAULT_SETTINGS })).toEqual({
      "--zoom": "1",
      "--font-ui": '"Inter Variable", Inter, system-ui, sans-serif',
    });
  });

  it("sets the accent and its derived variables with a custom accent", () => {
    expect(rootStyle({ ...DEFAULT_SETTINGS, accent: "#1e3a8a", zoom: 125, uiFont: "system" })).toEqual({
      "--zoom": "1.25",
      "--font-ui": 'system-ui, -apple-system, "Segoe UI", sans-serif',
      "--primary": "#1e3a8a",
      "--ring": "#1e3a8a",
      "--primary-foreground": "#fff",
    });
  });

  const spellchecks: { setting: Settings["spellcheck"]; expected: ReturnType<typeof spellcheckAttributes> }[] = [
    { setting: "off", expected: { spellCheck: false } },
    { setting: "auto", expected: { spellCheck: true } },
    { setting: "fr", expected: { spellCheck: true, lang: "fr" } },
    { setting: "pt", expected: { spellCheck: true, lang: "pt" } },
  ];
  it.each(spellchecks)("spell-check $setting", ({ setting, expected }) => {
    expect(spellcheckAttributes(setting)).toEqual(expected);
  });
});

describe("classes and colour mode", () => {
  const modes: { theme: Settings["theme"]; prefersDark: boolean; expected: string }[] = [
    { theme: "auto", prefersDark: true, expected: "dark" },
    { theme: "auto", prefersDark: false, expected: "light" },
    { theme: "light", prefersDark: true, expected: "light" },
    { theme: "dark", prefersDark: false, expected: "dark" },
  ];
  it.each(modes)("$theme with a dark system $prefersDark is $expected", ({ theme, prefersDark, expected }) => {
    expect(effectiveTheme(theme, prefersDark)).toBe(expected);
  });

  it("builds the body and root classes in order", () => {
    const settings: Settings = { ...DEFAULT_SETTINGS, basePreset: "slate" };
    expect(bodyClassName(settings, "dark")).toBe("preset-slate dark");
    expect(rootClassName(settings, "dark", { isMac: false, isFullscreen: false })).toBe("app preset-slate dark");
    expect(rootClassName(settings, "light", { isMac: true, isFullscreen: true })).toBe(
      "app preset-slate light is-mac is-fullscreen",
    );
  });

  it("counts a web view without media queries as dark", () => {
    expect(typeof window.matchMedia).toBe("undefined");
    expect(readSystemPrefersDark()).toBe(true);
    expect(() => watchSystemColorScheme(() => {})()).not.toThrow();
  });

  it("follows the system's switch while listening", () => {
    const query = new EventTarget() as EventTarget & { matches: boolean };
    query.matches = true;
    window.matchMedia = () => query as unknown as MediaQueryList;
    try {
      expect(readSystemPrefersDark()).toBe(true);
      const seen: boolean[] = [];
      const stop = watchSystemColorScheme((dark) => seen.push(dark));
      query.dispatchEvent(Object.assign(new Event("change"), { matches: false }));
      stop();
      query.dispatchEvent(Object.assign(new Event("change"), { matches: true }));
      expect(seen).toEqual([false]);
    } finally {
      delete (window as { matchMedia?: unknown }).matchMedia;
    }
  });
});
