import { describe, expect, it } from "vitest";
import { onlyDrawingsSelected } from "./FormattingToolbar";

describe("onlyDrawingsSelected", () => {
  const cases: { name: string; types: string[]; hidden: boolean }[] = [
    { name: "a diagram alone", types: ["diagram"], hidden: true },
    { name: "a diagram and a chart", types: ["diagram", "chart"], hidden: true },
    { name: "a diagram and a paragraph", types: ["diagram", "paragraph"], hidden: false },
    { name: "a paragraph", types: ["paragraph"], hidden: false },
    { name: "nothing", types: [], hidden: false },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(onlyDrawingsSelected(c.types), c.name).toBe(c.hidden);
    });
  }
});
