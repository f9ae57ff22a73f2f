import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROGRESS_DELAY_MS, trackImport } from "./importProgress";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("trackImport", () => {
  it("says nothing of an import that ends within a second", () => {
    const show = vi.fn();
    const tracker = trackImport(show);
    tracker.pages(1, 2);
    vi.advanceTimersByTime(PROGRESS_DELAY_MS - 1);
    tracker.end();
    vi.advanceTimersByTime(PROGRESS_DELAY_MS);
    expect(show).not.toHaveBeenCalled();
  });

  it("shows a longer import from its first second, counts its saved pages and goes at its end", () => {
    const show = vi.fn();
    const tracker = trackImport(show);
    vi.advanceTimersByTime(PROGRESS_DELAY_MS);
    tracker.pages(1, 3);
    tracker.pages(2, 3);
    tracker.end();
    expect(show.mock.calls).toEqual([
      ["Importing…"],
      ["Importing… 1 of 3 pages saved"],
      ["Importing… 2 of 3 pages saved"],
      [null],
    ]);
  });

  it("shows the latest count at once when the pages were counted before the second was over", () => {
    const show = vi.fn();
    const tracker = trackImport(show);
    tracker.pages(5, 9);
    vi.advanceTimersByTime(PROGRESS_DELAY_MS);
    expect(show.mock.calls).toEqual([["Importing… 5 of 9 pages saved"]]);
    tracker.end();
  });
});
