import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { dropSuggestionStyles } from "./dropSuggestionStyles";

const run = (css: string) => postcss([dropSuggestionStyles()]).process(css, { from: undefined }).css;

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
