// The UI's texts in English and German, the lookup with its fallbacks (the language, then English, then
// the key itself) and placeholders, and the current language for code that runs outside components.

import app from "./tables/app";
import common from "./tables/common";
import editor from "./tables/editor";
import mdOptionsCloud from "./tables/mdOptionsCloud";
import pageParts from "./tables/pageParts";
import settings from "./tables/settings";
import sidebar from "./tables/sidebar";
import topbar from "./tables/topbar";
import visuals from "./tables/visuals";

import type { LanguageSetting } from "../lib/appSettings";

export type UiLanguage = "en" | "de";

// Merged in this order; no key occurs in two tables.
const TABLES = [common, app, sidebar, topbar, settings, editor, mdOptionsCloud, pageParts, visuals] as const;

type EnglishOf<T> = T extends { en: infer E } ? keyof E : never;

/** Every text key, such as "sidebar.searchPages". */
export type TextKey = EnglishOf<(typeof TABLES)[number]>;

export type TextValues = Record<string, string | number>;

export const STRINGS: Record<UiLanguage, Readonly<Record<string, string>>> = {
  en: Object.assign({}, ...TABLES.map((table) => table.en)),
  de: Object.assign({}, ...TABLES.map((table) => table.de)),
};

export const UI_LANGUAGES: readonly { key: LanguageSetting; label: string }[] = [
  { key: "auto", label: "Auto" },
  { key: "en", label: "English" },
  { key: "de", label: "Deutsch" },
];

/** "en" or "de": "auto" follows the web view's preferred language, every de-… tag giving German. */
export function resolveLanguage(setting: string): UiLanguage {
  if (setting !== "auto") return setting as UiLanguage;
  const tag = (typeof navigator === "undefined" ? "" : navigator.language || "en").toLowerCase();
  return tag.startsWith("de") ? "de" : "en";
}

/** The language of translateCurrent; set by the frame on every render. */
export let currentLanguage: UiLanguage = "en";

export function setCurrentLanguage(language: UiLanguage): void {
  currentLanguage = language;
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/**
 * Fills the placeholders whose names the values hold; the others stay in the text, braces included.
 * Replaced values are not scanned again.
 */
export function formatMessage(text: string, values?: TextValues): string {
  if (values === undefined) return text;
  return text.replace(PLACEHOLDER, (placeholder, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : placeholder,
  );
}

function lookUp(language: string, key: string): string | undefined {
  const table: Readonly<Record<string, string>> | undefined = Object.hasOwn(STRINGS, language)
    ? STRINGS[language as UiLanguage]
    : undefined;
  if (table !== undefined && Object.hasOwn(table, key)) return table[key];
  return Object.hasOwn(STRINGS.en, key) ? STRINGS.en[key] : undefined;
}

/** The key's text in the language, else in English, else the key itself (with no placeholder step). */
export function translate(language: string, key: string, values?: TextValues): string {
  const text = lookUp(language, key);
  return text === undefined ? key : formatMessage(text, values);
}

/** translate in the current language, for handlers, menus and dialog titles outside components. */
export function translateCurrent(key: TextKey, values?: TextValues): string {
  return translate(currentLanguage, key, values);
}

/** The key for a count: the "One" key for exactly 1, the "Other" key for every other number, 0 included. */
export function pluralKey<Base extends string>(base: Base, count: number): `${Base}${"One" | "Other"}` {
  return count === 1 ? `${base}One` : `${base}Other`;
}
