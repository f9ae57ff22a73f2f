import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SaveScheduler, SAVE_DELAY_MS } from "./saveScheduler";

describe("SaveScheduler", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("typing continuously saves once, 600 ms after the last change", () => {
    const save = vi.fn();
    const scheduler = new SaveScheduler(save);
    for (let i = 0; i < 10; i++) {
      scheduler.changed();
      vi.advanceTimersByTime(100);
    }
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(SAVE_DELAY_MS - 101);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledTimes(1);
    expect(scheduler.isPending).toBe(false);
  });

  it("closing with a change pending saves at once and not again later", () => {
    const save = vi.fn();
    const scheduler = new SaveScheduler(save);
    scheduler.changed();
    vi.advanceTimersByTime(100);
    scheduler.flush();
    expect(save).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("closing with nothing pending saves nothing", () => {
    const save = vi.fn();
    const scheduler = new SaveScheduler(save);
    scheduler.changed();
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    scheduler.flush();
    expect(save).toHaveBeenCalledTimes(1);
  });
});
