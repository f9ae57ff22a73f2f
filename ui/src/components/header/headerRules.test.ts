import { describe, expect, it } from "vitest";
import { PAGE_ICONS, tagSuggestions, withTagAdded, withTagRemoved } from "./headerRules";

describe("PAGE_ICONS", () => {
  it("holds 48 distinct emoji", () => {
    expect(PAGE_ICONS.length).toBe(48);
    expect(new Set(PAGE_ICONS).size).toBe(48);
  });

  it("keeps the variation selector on exactly the nine icons that carry it", () => {
    const withSelector = PAGE_ICONS.filter((icon) => icon.endsWith("\uFE0F")).map((icon) =>
      icon.codePointAt(0)!.toString(16).toUpperCase(),
    );
    expect(withSelector).toEqual(["1F5C2", "1F5C3", "1F5C4", "1F3F7", "2699", "1F6E0", "1F5A5", "1F5D3", "2601"]);
    for (const icon of PAGE_ICONS) {
      const points = [...icon];
      expect(points.length, icon).toBe(icon.endsWith("\uFE0F") ? 2 : 1);
    }
  });
});

describe("tagSuggestions", () => {
  const all = ["Boot", "foo", "Zeta"];
  const cases = [
    { what: "empty input: every tag the page lacks", page: ["foo"], typed: "", want: ["Boot", "Zeta"] },
    { what: "typed text in any case", page: ["foo"], typed: "OO", want: ["Boot"] },
    { what: "typed text trimmed", page: [], typed: "  ze ", want: ["Zeta"] },
    { what: "carried tags compared ignoring case", page: ["BOOT", "zeta"], typed: "", want: ["foo"] },
    { what: "nothing matches", page: [], typed: "x", want: [] },
  ];
  for (const c of cases) {
    it(c.what, () => {
      expect(tagSuggestions(all, c.page, c.typed), c.what).toEqual(c.want);
    });
  }

  it("lists only the first eight of twelve in the given order", () => {
    const twelve = Array.from({ length: 12 }, (_, i) => `t${String(i).padStart(2, "0")}`);
    expect(tagSuggestions(twelve, [], "")).toEqual(twelve.slice(0, 8));
  });
});

describe("withTagAdded", () => {
  const cases = [
    { what: "trimmed and appended", page: ["a"], typed: "  bar  ", want: ["a", "bar"] },
    { what: "a duplicate in another case", page: ["foo"], typed: "FOO", want: null },
    { what: "blank text", page: ["foo"], typed: "   ", want: null },
    { what: "any text, # included", page: [], typed: "#x", want: ["#x"] },
  ];
  for (const c of cases) {
    it(c.what, () => {
      expect(withTagAdded(c.page, c.typed), c.what).toEqual(c.want);
    });
  }
});

describe("withTagRemoved", () => {
  it("removes every equal entry and only those", () => {
    expect(withTagRemoved(["a", "B", "a", "b"], "a")).toEqual(["B", "b"]);
  });

  it("removing the last tag leaves an empty list", () => {
    expect(withTagRemoved(["only"], "only")).toEqual([]);
  });
});
