import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startTooltips, TOOLTIP_DELAY_MS } from "./tooltips";

describe("the page's tooltips", () => {
  let root: HTMLElement;
  let stop: () => void;
  let button: HTMLButtonElement;
  let other: HTMLButtonElement;

  const fire = (type: string, target: Element, related: Element | null = null) =>
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, relatedTarget: related }));
  const shown = () => {
    const tip = root.querySelector<HTMLElement>(".app-tooltip");
    return tip && !tip.hidden ? tip.textContent : null;
  };
  const hover = (target: Element, from: Element | null = null) => {
    if (from) fire("pointerout", from, target);
    fire("pointerover", target, from);
  };

  beforeEach(() => {
    vi.useFakeTimers();
    root = document.createElement("div");
    root.innerHTML = `<button id="a" title="Show line numbers"><span>#</span></button><button id="b" title="Other">b</button><p>text</p>`;
    document.body.append(root);
    button = root.querySelector("#a")!;
    other = root.querySelector("#b")!;
    stop = startTooltips(root);
  });
  afterEach(() => {
    stop();
    root.remove();
    vi.useRealTimers();
  });

  it("shows a control's title once the pointer rests on it, also from a child of it", () => {
    hover(button.querySelector("span")!);
    expect(shown()).toBeNull();
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(shown()).toBe("Show line numbers");
  });

  it("goes with a press and stays away until the pointer has left the control", () => {
    hover(button);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    fire("pointerdown", button);
    expect(shown()).toBeNull();
    button.title = "Hide line numbers";
    hover(button.querySelector("span")!, button);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 2);
    expect(shown()).toBeNull();
    hover(root.querySelector("p")!, button);
    hover(button, root.querySelector("p"));
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(shown()).toBe("Hide line numbers");
  });

  it("follows the title of its control while it shows, and goes when the title does", async () => {
    hover(button);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    button.title = "Hide line numbers";
    await vi.waitFor(() => expect(shown()).toBe("Hide line numbers"));
    button.removeAttribute("title");
    await vi.waitFor(() => expect(shown()).toBeNull());
  });

  it("goes with a key, a scroll or a move to another control, which shows its own after the delay", () => {
    const cases: [string, () => void][] = [
      ["a key", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
      ["a scroll", () => window.dispatchEvent(new Event("scroll"))],
      ["another control", () => hover(other, button)],
    ];
    for (const [what, end] of cases) {
      hover(root.querySelector("p")!, other);
      hover(button, root.querySelector("p"));
      vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
      expect(shown(), what).toBe("Show line numbers");
      end();
      expect(shown(), what).toBeNull();
    }
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(shown()).toBe("Other");
  });

  it("shows nothing for an element without a title, and leaves the page as it was when stopped", () => {
    hover(root.querySelector("p")!);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(shown()).toBeNull();
    stop();
    expect(root.querySelector(".app-tooltip")).toBeNull();
    stop = () => {};
  });
});
