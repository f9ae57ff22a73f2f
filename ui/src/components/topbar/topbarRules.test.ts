import { describe, expect, it } from "vitest";
import { translate } from "../../i18n";
import type { TextKey } from "../../i18n";
import { steppedZoom, toggledTheme, versionCardDetail } from "./topbarRules";

describe("steppedZoom", () => {
  const cases = [
    { zoom: 100, dir: 1, want: 110 },
    { zoom: 100, dir: -1, want: 90 },
    { zoom: 160, dir: 1, want: 160 },
    { zoom: 80, dir: -1, want: 80 },
    { zoom: 85, dir: 1, want: 95 },
    { zoom: 155, dir: 1, want: 160 },
    { zoom: 85, dir: -1, want: 80 },
  ] as const;
  for (const c of cases) {
    it(`${c.zoom} ${c.dir > 0 ? "plus" : "minus"}`, () => {
      expect(steppedZoom(c.zoom, c.dir), `${c.zoom} ${c.dir}`).toBe(c.want);
    });
  }
});

describe("toggledTheme", () => {
  it("leaves what is shown for the opposite", () => {
    expect(toggledTheme("dark")).toBe("light");
    expect(toggledTheme("light")).toBe("dark");
  });
});

describe("versionCardDetail", () => {
  const cases = [
    { lang: "en", name: null, count: 0, want: " · No workspace" },
    { lang: "en", name: "Notes", count: 12, want: " · Notes · 12 pages" },
    { lang: "en", name: "Notes", count: 1, want: " · Notes · 1 page" },
    { lang: "en", name: "Notes", count: 0, want: " · Notes · 0 pages" },
    { lang: "de", name: "Notizen", count: 1, want: " · Notizen · 1 Seite" },
    { lang: "de", name: null, count: 3, want: " · Kein Workspace" },
  ];
  for (const c of cases) {
    it(`${c.lang} ${c.name} ${c.count}`, () => {
      const t = (key: TextKey) => translate(c.lang, key);
      expect(versionCardDetail(c.name, c.count, t), `${c.lang} ${c.name} ${c.count}`).toBe(c.want);
    });
  }
});
