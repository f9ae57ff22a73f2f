// The user's preferences: one flat object stored whole under "lv2:settings", with its defaults, choice
// lists and the pure functions that turn it into classes, CSS variables and attributes. Loading never
// checks values against the choices: every writer in the UI writes only listed choices, and a stored
// value is applied unchanged.

export type ThemeSetting = "auto" | "light" | "dark";
export type EffectiveTheme = "light" | "dark";
export type BasePreset = "stone" | "zinc" | "slate" | "neutral" | "gray";
export type PageWidth = "narrow" | "wide" | "full";
export type UiFont = "inter" | "system" | "consolas" | "jetbrains" | "cascadia";
export type MdExportLayout = "ask" | "folder" | "combined";
export type MdImportMapping = "ask" | "single" | "split";
export type MdSplitLevel = 1 | 2 | 3;
export type MdPasteBehavior = "ask" | "markdown" | "plain";
export type SpellcheckLanguage = "en" | "de" | "fr" | "es" | "it" | "pt";
export type SpellcheckSetting = "auto" | "off" | SpellcheckLanguage;
export type LanguageSetting = "auto" | "en" | "de";

export interface Settings {
  theme: ThemeSetting;
  basePreset: BasePreset;
  /** Percent, 80 to 160. */
  zoom: number;
  width: PageWidth;
  /** "default", or a colour written as "#" and six hexadecimal digits. */
  accent: string;
  uiFont: UiFont;
  sidebarCollapsed: boolean;
  /** CSS pixels. */
  sidebarWidth: number;
  mdExportLayout: MdExportLayout;
  mdImportMapping: MdImportMapping;
  mdSplitLevel: MdSplitLevel;
  mdPasteBehavior: MdPasteBehavior;
  spellcheck: SpellcheckSetting;
  language: LanguageSetting;
}

// The stored JSON keeps this key order.
export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  theme: "auto",
  basePreset: "stone",
  zoom: 100,
  width: "wide",
  accent: "default",
  uiFont: "inter",
  sidebarCollapsed: false,
  sidebarWidth: 272,
  mdExportLayout: "ask",
  mdImportMapping: "ask",
  mdSplitLevel: 1,
  mdPasteBehavior: "ask",
  spellcheck: "auto",
  language: "auto",
});

export const SETTINGS_KEY = "lv2:settings";

export const SIDEBAR_MIN_WIDTH = 232;
export const SIDEBAR_MAX_WIDTH = 480;

export interface Choice<K extends string> {
  key: K;
  label: string;
}

export const BASE_PRESETS: readonly Choice<BasePreset>[] = [
  { key: "stone", label: "Stone" },
  { key: "zinc", label: "Zinc" },
  { key: "slate", label: "Slate" },
  { key: "neutral", label: "Neutral" },
  { key: "gray", label: "Gray" },
];

export const SPELLCHECK_LANGUAGES: readonly Choice<SpellcheckSetting>[] = [
  { key: "auto", label: "Auto" },
  { key: "off", label: "Off" },
  { key: "en", label: "EN" },
  { key: "de", label: "DE" },
  { key: "fr", label: "FR" },
  { key: "es", label: "ES" },
  { key: "it", label: "IT" },
  { key: "pt", label: "PT" },
];

/** The first swatch is the default accent's colour; stored, it reads back as "default". */
export const ACCENT_SWATCHES: readonly string[] = [
  "#4fd8ff",
  "#7c9cff",
  "#67e8c3",
  "#b58cff",
  "#ff9f6b",
  "#ff7ab2",
  "#ffd166",
  "#8be28b",
];

export interface UiFontChoice extends Choice<UiFont> {
  /** A CSS font-family value. */
  family: string;
}

export const UI_FONTS: readonly UiFontChoice[] = [
  { key: "inter", label: "Inter", family: '"Inter Variable", Inter, system-ui, sans-serif' },
  { key: "system", label: "System", family: 'system-ui, -apple-system, "Segoe UI", sans-serif' },
  { key: "consolas", label: "Consolas", family: 'Consolas, Menlo, "JetBrains Mono", ui-monospace, monospace' },
  { key: "jetbrains", label: "JetBrains", family: '"JetBrains Mono", ui-monospace, monospace' },
  { key: "cascadia", label: "Cascadia", family: '"Cascadia Code", ui-monospace, monospace' },
];

const DEFAULT_ACCENT_SWATCH = "#4fd8ff";

function defaults(): Settings {
  return { ...DEFAULT_SETTINGS };
}

/** The stored settings over the defaults; damaged or missing settings give the defaults. Never fails. */
export function loadSettings(): Settings {
  try {
    const text = window.localStorage.getItem(SETTINGS_KEY);
    if (text === null || text === "") return defaults();
    const stored: unknown = JSON.parse(text);
    // Only an object can carry settings; spreading a stored text or list would add its indices as keys.
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return defaults();
    const record = stored as Record<string, unknown>;
    // The legacy "font" key is dropped rather than carried over; uiFont then takes its default.
    if (record.font && !record.uiFont) delete record.font;
    if (record.accent === DEFAULT_ACCENT_SWATCH) record.accent = "default";
    return { ...defaults(), ...record } as Settings;
  } catch {
    return defaults();
  }
}

/** Writes the settings whole; a full or unavailable storage is ignored. */
export function saveSettings(settings: Settings): void {
  try {
    window.localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // The settings stay in force until the window closes.
  }
}

/** The text colour for an accent: "#111" on light accents, "#fff" on dark ones, "#000" for a bad colour. */
export function accentForeground(color: string): "#111" | "#fff" | "#000" {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color.trim());
  if (match === null) return "#000";
  const [r, g, b] = match.slice(1).map((hex) => Number.parseInt(hex, 16));
  // 0.2126 R + 0.7152 G + 0.0722 B > 140, in integers so that a grey of exactly 140 is not pushed over
  // by rounding.
  return 2126 * r + 7152 * g + 722 * b > 1_400_000 ? "#111" : "#fff";
}

export function fontFamilyFor(key: string): string {
  return (UI_FONTS.find((font) => font.key === key) ?? UI_FONTS[0]).family;
}

/** The CSS max-width of the page column. */
export function pageMaxWidth(width: string): "640px" | "820px" | "100%" {
  if (width === "narrow") return "640px";
  if (width === "full") return "100%";
  return "820px";
}

/** "dark" or "light": the system's preference for "auto", else the setting itself. */
export function effectiveTheme(theme: ThemeSetting, systemPrefersDark: boolean): EffectiveTheme {
  if (theme === "auto") return systemPrefersDark ? "dark" : "light";
  return theme;
}

const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

/** Whether the system prefers a dark colour scheme; a web view without media queries counts as dark. */
export function readSystemPrefersDark(): boolean {
  if (typeof window.matchMedia !== "function") return true;
  return window.matchMedia(DARK_SCHEME_QUERY).matches;
}

/** Calls back on every switch of the system's colour scheme; returns the function that stops listening. */
export function watchSystemColorScheme(onChange: (prefersDark: boolean) => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(DARK_SCHEME_QUERY);
  const listener = (event: MediaQueryListEvent) => onChange(event.matches);
  query.addEventListener("change", listener);
  return () => query.removeEventListener("change", listener);
}

export function presetClass(preset: BasePreset): string {
  return `preset-${preset}`;
}

/** The document body's whole class attribute: the preset and the mode. */
export function bodyClassName(settings: Settings, theme: EffectiveTheme): string {
  return `${presetClass(settings.basePreset)} ${theme}`;
}

export interface WindowLook {
  isMac: boolean;
  isFullscreen: boolean;
}

/** The root element's classes: "app", the preset and the mode, then the macOS window's classes. */
export function rootClassName(settings: Settings, theme: EffectiveTheme, look: WindowLook): string {
  const classes = ["app", presetClass(settings.basePreset), theme];
  if (look.isMac) classes.push("is-mac");
  if (look.isFullscreen) classes.push("is-fullscreen");
  return classes.join(" ");
}

export type CssVariables = Record<`--${string}`, string>;

/** The zoom as the CSS number of --zoom: "1" at 100, "1.25" at 125, "0.8" at 80. */
export function zoomFactor(zoom: number): string {
  return String(zoom / 100);
}

/**
 * The root element's CSS variables: --zoom and --font-ui always; with a custom accent also --primary,
 * --ring and --primary-foreground, which otherwise come from the preset.
 */
export function rootStyle(settings: Settings): CssVariables {
  const style: CssVariables = {
    "--zoom": zoomFactor(settings.zoom),
    "--font-ui": fontFamilyFor(settings.uiFont),
  };
  if (settings.accent !== "default") {
    style["--primary"] = settings.accent;
    style["--ring"] = settings.accent;
    style["--primary-foreground"] = accentForeground(settings.accent);
  }
  return style;
}

export interface SpellcheckAttributes {
  spellCheck: boolean;
  /** Only for a chosen language, so the web view's checker uses its dictionary. */
  lang?: SpellcheckLanguage;
}

const SPELLCHECK_LANGUAGE_KEYS: readonly string[] = ["en", "de", "fr", "es", "it", "pt"];

export function spellcheckAttributes(spellcheck: SpellcheckSetting): SpellcheckAttributes {
  const attributes: SpellcheckAttributes = { spellCheck: spellcheck !== "off" };
  if (SPELLCHECK_LANGUAGE_KEYS.includes(spellcheck)) attributes.lang = spellcheck as SpellcheckLanguage;
  return attributes;
}
