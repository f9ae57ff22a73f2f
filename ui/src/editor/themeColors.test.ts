import { afterEach, describe, expect, it } from "vitest";
import {
  chartPalette,
  onThemeChange,
  PALETTE_DARK,
  PALETTE_LIGHT,
  readDrawingColors,
  readThemeColors,
} from "./themeColors";

afterEach(() => {
  document.body.innerHTML = "";
  document.body.className = "";
});

describe("readThemeColors", () => {
  it("falls back for every token that is not set", () => {
    expect(readThemeColors()).toEqual({
      background: "#1c1917",
      foreground: "#e7e5e4",
      mutedForeground: "#a8a29e",
      border: "#44403c",
      card: "#292524",
      fontUi: "Inter, sans-serif",
      dark: false,
    });
  });

  it("reads the trimmed tokens of the root element and its mode", () => {
    const root = document.createElement("div");
    root.className = "app preset-stone dark";
    root.style.setProperty("--background", "  oklch(14.7% .004 49.25) ");
    root.style.setProperty("--card", "#123456");
    document.body.append(root);
    expect(readThemeColors()).toMatchObject({
      background: "oklch(14.7% .004 49.25)",
      card: "#123456",
      border: "#44403c",
      dark: true,
    });
  });
});

describe("readDrawingColors", () => {
  function appRoot(): HTMLElement {
    const root = document.createElement("div");
    root.className = "app";
    root.style.setProperty("--card", "#123456");
    document.body.append(root);
    return root;
  }

  it("reads the colours once while the theme stays as it is", () => {
    appRoot();
    const first = readDrawingColors();
    expect(readDrawingColors()).toBe(first);
  });

  const changes: { what: string; change: (root: HTMLElement) => void; card: string; dark: boolean }[] = [
    {
      what: "a token in the root's style",
      change: (root) => root.style.setProperty("--card", "#654321"),
      card: "#654321",
      dark: false,
    },
    { what: "the root's mode class", change: (root) => root.classList.add("dark"), card: "#123456", dark: true },
  ];
  for (const { what, change, card, dark } of changes) {
    it(`reads them again after a change of ${what}`, () => {
      const root = appRoot();
      readDrawingColors();
      change(root);
      expect(readDrawingColors()).toMatchObject({ card, dark, palette: chartPalette(dark) });
    });
  }

  it("reads them again from a new root element", () => {
    appRoot();
    readDrawingColors();
    document.body.innerHTML = "";
    const root = appRoot();
    root.style.setProperty("--card", "#abcdef");
    expect(readDrawingColors().card).toBe("#abcdef");
  });
});

describe("chartPalette", () => {
  it("gives eight colours per mode", () => {
    expect(chartPalette(false)).toBe(PALETTE_LIGHT);
    expect(chartPalette(true)).toBe(PALETTE_DARK);
    expect(PALETTE_LIGHT).toHaveLength(8);
    expect(PALETTE_DARK).toHaveLength(8);
  });
});

describe("onThemeChange", () => {
  it("calls its listeners on a change of the body's class until they unsubscribe", async () => {
    let calls = 0;
    const stop = onThemeChange(() => calls++);
    document.body.className = "preset-zinc dark";
    await Promise.resolve();
    expect(calls).toBe(1);
    stop();
    document.body.className = "preset-zinc light";
    await Promise.resolve();
    expect(calls).toBe(1);
  });
});
