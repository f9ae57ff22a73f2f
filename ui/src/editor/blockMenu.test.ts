import { describe, expect, it } from "vitest";
import { blockMenuPosition } from "./blockMenu";

describe("blockMenuPosition", () => {
  const cases: { name: string; at: [number, number, number]; expected: { x: number; y: number } }[] = [
    { name: "at the pointer in the open", at: [300, 200, 1], expected: { x: 300, y: 200 } },
    {
      name: "near the bottom right corner, 230 and 260 from the edges",
      at: [1145, 755, 1],
      expected: { x: 920, y: 500 },
    },
    { name: "in the zoomed page's pixels", at: [500, 400, 1.25], expected: { x: 400, y: 320 } },
    { name: "zoomed, near the corner", at: [1145, 755, 1.25], expected: { x: 1150 / 1.25 - 230, y: 760 / 1.25 - 260 } },
    { name: "never closer than 4 to the top left", at: [1, 2, 1], expected: { x: 4, y: 4 } },
  ];
  for (const c of cases) {
    it(c.name, () => expect(blockMenuPosition(c.at[0], c.at[1], c.at[2], 1150, 760)).toEqual(c.expected));
  }
});
