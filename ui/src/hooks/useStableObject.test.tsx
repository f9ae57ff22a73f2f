import { describe, expect, it } from "vitest";
import { render } from "../../test/render";
import { useStableObject } from "./useStableObject";

function rendered(first: Record<string, unknown>) {
  const seen: Record<string, unknown>[] = [];
  function Probe({ value }: { value: Record<string, unknown> }) {
    seen.push(useStableObject(value));
    return null;
  }
  const view = render(<Probe value={first} />);
  return { seen, rerender: (next: Record<string, unknown>) => view.rerender(<Probe value={next} />) };
}

describe("useStableObject", () => {
  const handler = () => undefined;
  const cases: { name: string; next: Record<string, unknown>; kept: boolean }[] = [
    { name: "the same values in a new object", next: { open: false, handler }, kept: true },
    { name: "a changed value", next: { open: true, handler }, kept: false },
    { name: "a new function", next: { open: false, handler: () => undefined }, kept: false },
    { name: "a value more", next: { open: false, handler, extra: 1 }, kept: false },
    { name: "a value fewer", next: { open: false }, kept: false },
    { name: "a value under another name", next: { open: false, other: handler }, kept: false },
  ];
  it.each(cases)("$name: kept $kept", ({ next, kept }) => {
    const first = { open: false, handler };
    const { seen, rerender } = rendered(first);
    rerender(next);
    expect(seen[0]).toBe(first);
    expect(seen.at(-1)).toBe(kept ? first : next);
  });
});
