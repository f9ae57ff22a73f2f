import { render as mount } from "../../test/render";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  formatMessage,
  LanguageProvider,
  pluralKey,
  resolveLanguage,
  setCurrentLanguage,
  STRINGS,
  translate,
  translateCurrent,
  useI18n,
  type TextKey,
} from "./index";

afterEach(() => {
  vi.unstubAllGlobals();
  setCurrentLanguage("en");
});

describe("tables", () => {
  it("hold exactly the same keys in both languages", () => {
    expect(Object.keys(STRINGS.de).sort()).toEqual(Object.keys(STRINGS.en).sort());
  });

  it("hold the keys of every area", () => {
    const areas: Record<string, number> = {};
    for (const key of Object.keys(STRINGS.en)) areas[key.split(".")[0]] = (areas[key.split(".")[0]] ?? 0) + 1;
    expect(areas).toEqual({
      common: 7,
      app: 49,
      sidebar: 45,
      topbar: 20,
      settings: 52,
      about: 10,
      editor: 28,
      mdOptions: 10,
      cloud: 20,
      hint: 5,
      toolbar: 2,
      code: 2,
      pageLink: 2,
      pageHeader: 8,
      backlinks: 2,
      emoji: 1,
      visuals: 34,
    });
  });

  it("hold a text for every key in both languages", () => {
    for (const language of ["en", "de"] as const) {
      for (const [key, text] of Object.entries(STRINGS[language]))
        expect(text.trim(), `${language} ${key}`).not.toBe("");
    }
  });

  it("name keys as an area, a point and a lower camel case item", () => {
    for (const key of Object.keys(STRINGS.en)) expect(key).toMatch(/^[a-z][A-Za-z]*\.[a-z][A-Za-z0-9]*$/);
  });

  it("use the same placeholders in both languages", () => {
    const names = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();
    for (const key of Object.keys(STRINGS.en)) expect(names(STRINGS.de[key]), key).toEqual(names(STRINGS.en[key]));
  });

  it("quote with straight quotes in English and „ “ in German", () => {
    expect(STRINGS.en["app.mdImportTitle"]).toBe('Import "{title}"');
    expect(STRINGS.de["app.mdImportTitle"]).toBe("„{title}“ importieren");
    for (const text of Object.values(STRINGS.de)) expect(text).not.toMatch(/"/);
  });

  it("carry the product name where a text names it", () => {
    expect(STRINGS.en["topbar.appName"]).toBe("Quorvel Docs");
    expect(translate("de", "app.unsupportedTitle")).toBe("Diese Seite braucht eine neuere Version von Quorvel Docs");
  });
});

describe("resolveLanguage", () => {
  const cases: { browser: string; expected: string }[] = [
    { browser: "de-CH", expected: "de" },
    { browser: "DE", expected: "de" },
    { browser: "de-AT", expected: "de" },
    { browser: "fr-FR", expected: "en" },
    { browser: "en-GB", expected: "en" },
    { browser: "", expected: "en" },
  ];
  it.each(cases)("auto with the web view language '$browser' gives $expected", ({ browser, expected }) => {
    vi.stubGlobal("navigator", { language: browser });
    expect(resolveLanguage("auto")).toBe(expected);
  });

  it("returns a fixed setting unchanged", () => {
    vi.stubGlobal("navigator", { language: "de-DE" });
    expect(resolveLanguage("en")).toBe("en");
    expect(resolveLanguage("de")).toBe("de");
  });
});

describe("translate", () => {
  const cases: {
    name: string;
    language: string;
    key: string;
    values?: Record<string, string | number>;
    expected: string;
  }[] = [
    { name: "a German singular", language: "de", key: "topbar.pageOne", expected: "Seite" },
    { name: "an English plural", language: "en", key: "topbar.pageOther", expected: "pages" },
    { name: "an unknown key", language: "de", key: "nope.missing", expected: "nope.missing" },
    {
      name: "an unknown key with values",
      language: "en",
      key: "x.{count}",
      values: { count: 3 },
      expected: "x.{count}",
    },
    { name: "a third language falls back to English", language: "fr", key: "sidebar.bin", expected: "Bin" },
    {
      name: "the English search placeholder",
      language: "en",
      key: "about.searchPlaceholder",
      values: { count: 412 },
      expected: "Search 412 components…",
    },
    {
      name: "the German search placeholder",
      language: "de",
      key: "about.searchPlaceholder",
      values: { count: 412 },
      expected: "412 Komponenten durchsuchen…",
    },
    {
      name: "a message with a line break",
      language: "en",
      key: "sidebar.deleteForeverMessage",
      values: { title: "Notes" },
      expected: 'Permanently delete "Notes"?\nThis cannot be undone.',
    },
    {
      name: "a German message with a line break",
      language: "de",
      key: "cloud.deleteMessage",
      values: { name: "b.zip", date: "1.2.2026" },
      expected: "Das Backup „b.zip“ vom 1.2.2026 endgültig löschen?\nDas lässt sich nicht rückgängig machen.",
    },
    { name: "a key that names a prototype member", language: "en", key: "constructor", expected: "constructor" },
  ];
  it.each(cases)("$name", ({ language, key, values, expected }) => {
    expect(translate(language, key, values)).toBe(expected);
  });
});

describe("formatMessage", () => {
  const deletedAt = STRINGS.en["sidebar.deletedAt"];
  const cases: { name: string; text: string; values?: Record<string, string | number>; expected: string }[] = [
    { name: "without values", text: deletedAt, expected: "Deleted {date}" },
    { name: "with an empty values object", text: deletedAt, values: {}, expected: "Deleted {date}" },
    { name: "with a value", text: deletedAt, values: { date: "today" }, expected: "Deleted today" },
    {
      name: "the number 0",
      text: STRINGS.en["sidebar.emptyBinMessageOther"],
      values: { count: 0 },
      expected: "Permanently delete 0 items from the bin?\nThis cannot be undone.",
    },
    { name: "a fraction", text: "{n} MB", values: { n: 1.5 }, expected: "1.5 MB" },
    { name: "a value that looks like a placeholder", text: "{a} {b}", values: { a: "{b}", b: "x" }, expected: "{b} x" },
    { name: "a placeholder twice", text: "{a}+{a}", values: { a: 1 }, expected: "1+1" },
    {
      name: "a name outside the allowed letters",
      text: "{a-b} {a_1}",
      values: { "a-b": 1, a_1: 2 },
      expected: "{a-b} 2",
    },
    { name: "an inherited name", text: "{toString}", values: {}, expected: "{toString}" },
  ];
  it.each(cases)("$name", ({ text, values, expected }) => {
    expect(formatMessage(text, values)).toBe(expected);
  });
});

describe("plural choice", () => {
  const cases: { count: number; expected: string }[] = [
    { count: 0, expected: "sidebar.emptyBinMessageOther" },
    { count: 1, expected: "sidebar.emptyBinMessageOne" },
    { count: 2, expected: "sidebar.emptyBinMessageOther" },
    { count: 1.5, expected: "sidebar.emptyBinMessageOther" },
  ];
  it.each(cases)("$count picks $expected", ({ count, expected }) => {
    const key = pluralKey("sidebar.emptyBinMessage", count);
    expect(key).toBe(expected);
    expect(key in STRINGS.en).toBe(true);
  });
});

describe("current language", () => {
  it("is English until first set", async () => {
    vi.resetModules();
    const fresh = await import("./translate");
    expect(fresh.currentLanguage).toBe("en");
    expect(fresh.translateCurrent("sidebar.bin")).toBe("Bin");
  });

  it("follows setCurrentLanguage", () => {
    setCurrentLanguage("de");
    expect(translateCurrent("sidebar.bin")).toBe("Papierkorb");
    setCurrentLanguage("en");
    expect(translateCurrent("sidebar.bin")).toBe("Bin");
  });
});

describe("useI18n", () => {
  function Probe({ k }: { k: TextKey }) {
    const { lang, t } = useI18n();
    return <span data-lang={lang}>{t(k, { count: 2 })}</span>;
  }

  function render(node: React.ReactNode): HTMLElement {
    return mount(node, null).host;
  }

  it("translates in English without a provider", () => {
    const host = render(<Probe k="topbar.pageOther" />);
    expect(host.innerHTML).toBe('<span data-lang="en">pages</span>');
  });

  it("translates in the provider's language", () => {
    const host = render(
      <LanguageProvider value="de">
        <Probe k="about.searchPlaceholder" />
      </LanguageProvider>,
    );
    expect(host.innerHTML).toBe('<span data-lang="de">2 Komponenten durchsuchen…</span>');
  });
});
