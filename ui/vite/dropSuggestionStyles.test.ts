import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { dropSuggestionStyles } from "./dropSuggestionStyles";

const run = (css: string) => postcss([dropSuggestionStyles()]).process(css, { from: undefined }).css;

// Rules of the slash and mention menus, which share the start of their class names with the suggestion mode's.
const MENU_RULES = [
  ".bn-mantine .bn-suggestion-menu { background-color: white; }",
  '.bn-mantine .bn-suggestion-menu-item[aria-selected="true"] { background-color: grey; }',
  ".bn-suggestion-menu-item-small .bn-mt-suggestion-menu-item-title { font-size: 12px; }",
  ".bn-mantine .bn-suggestion-menu-label, .bn-mantine .bn-suggestion-menu-loader { height: 20px; }",
  ".bn-suggestion-menu { max-height: min(360px, calc(100vh - 140px)); }",
].join("\n");

describe("dropping the editor package's suggestion styles", () => {
  const cases: { name: string; css: string; expected: string }[] = [
    {
      name: "a rule of suggestion selectors only goes",
      css: ".bn-suggestion-node .bn-block-content:not(:has(.bn-inline-content)) { padding: 1px; }",
      expected: "",
    },
    {
      name: "a list keeps its other selectors",
      css: ".dark .bn-suggestion-mark, .bn-block-content > pre { color: red; }",
      expected: ".bn-block-content > pre { color: red; }",
    },
    {
      name: "other rules stay, also those that only name a suggestion custom property",
      css: ".bn-block-content:has(.x) { --bn-suggestion-surface: #111; }",
      expected: ".bn-block-content:has(.x) { --bn-suggestion-surface: #111; }",
    },
    {
      name: "the deleted forms of marks and nodes go as well",
      css: ".bn-suggestion-mark--delete, .bn-suggestion-node--delete > :first-child:before { color: red; }",
      expected: "",
    },
    {
      name: "the slash and mention menus' rules stay, whatever follows their class",
      css: MENU_RULES,
      expected: MENU_RULES,
    },
    {
      name: "a menu selector keeps its place in a list whose suggestion-mode selector goes",
      css: ".bn-suggestion-tooltip, .bn-suggestion-menu-loader span { top: 0; }",
      expected: ".bn-suggestion-menu-loader span { top: 0; }",
    },
    {
      name: "rules inside at-rules are dropped the same way",
      css: "@media (min-width: 1px) { .bn-suggestion-tooltip { top: 0; } .bn-editor { top: 0; } }",
      expected: "@media (min-width: 1px) { .bn-editor { top: 0; } }",
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(run(c.css).trim()).toBe(c.expected);
    });
  }
});

describe("the editor package's own style sheets", () => {
  const require = createRequire(import.meta.url);
  const sheets = ["@blocknote/react/style.css", "@blocknote/mantine/blocknoteStyles.css"];
  const selectorsOf = (css: string, pattern: RegExp) => {
    const found: string[] = [];
    postcss.parse(css).walkRules((rule) => {
      for (const selector of rule.selectors) if (pattern.test(selector)) found.push(selector);
    });
    return found;
  };
  for (const sheet of sheets) {
    it(`${sheet} keeps every menu rule and loses every suggestion-mode rule`, () => {
      const css = readFileSync(require.resolve(sheet), "utf8");
      const menu = /\.bn-suggestion-menu/;
      const mode = /\.bn-suggestion-(node|mark|tooltip)/;
      const before = selectorsOf(css, menu);
      const after = run(css);
      expect(selectorsOf(after, menu)).toEqual(before);
      expect(selectorsOf(after, mode)).toEqual([]);
    });
  }
});
