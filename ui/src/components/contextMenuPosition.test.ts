import { describe, expect, it } from "vitest";
import { clampMenuPosition } from "./contextMenuPosition";

describe("clampMenuPosition", () => {
  const cases: {
    name: string;
    args: [number, number, number, number, number, number];
    expected: { x: number; y: number };
  }[] = [
    {
      name: "inside the window stays at the pointer",
      args: [100, 120, 3, 100, 1000, 700],
      expected: { x: 100, y: 120 },
    },
    {
      name: "right edge of a 1000 px window starts at 800",
      args: [995, 100, 3, 100, 1000, 700],
      expected: { x: 800, y: 100 },
    },
    {
      name: "ten items near the bottom of 700 px start at 340",
      args: [10, 690, 10, 100, 1000, 700],
      expected: { x: 10, y: 340 },
    },
    { name: "never above or left of 4 px", args: [0, 0, 30, 100, 150, 100], expected: { x: 4, y: 4 } },
    { name: "zoom divides the pointer position", args: [300, 200, 2, 125, 1000, 700], expected: { x: 240, y: 160 } },
    { name: "zoom divides the window size", args: [990, 10, 1, 200, 1000, 700], expected: { x: 300, y: 5 } },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(clampMenuPosition(...c.args), c.name).toEqual(c.expected);
    });
  }
});
