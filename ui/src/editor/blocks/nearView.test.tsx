import { act, useState } from "react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { render } from "../../../test/render";
import { byDistanceToView, drawInTurn, useNearView } from "./nearView";

// jsdom has no IntersectionObserver: this one tells its callback what a test says is in view.
const observed = new Set<{ callback: IntersectionObserverCallback; margin: string; targets: Set<Element> }>();

class TestObserver {
  private readonly entry;
  constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    this.entry = { callback, margin: options?.rootMargin ?? "0px", targets: new Set<Element>() };
    observed.add(this.entry);
  }
  observe(target: Element) {
    this.entry.targets.add(target);
  }
  unobserve(target: Element) {
    this.entry.targets.delete(target);
  }
  disconnect() {
    this.entry.targets.clear();
  }
}

/** Tells every observer of `target` that it now intersects, as the engine does once it is in the view. */
function showInView(target: Element) {
  for (const entry of observed) {
    if (!entry.targets.has(target)) continue;
    const change = { target, isIntersecting: true } as unknown as IntersectionObserverEntry;
    act(() => entry.callback([change], entry as unknown as IntersectionObserver));
  }
}

function Watched({ name, onElement }: { name: string; onElement: (element: HTMLElement) => void }) {
  const [element, setElement] = useState<HTMLElement | null>(null);
  useNearView(element);
  return (
    <div
      data-name={name}
      ref={(node) => {
        setElement(node);
        if (node) onElement(node);
      }}
    />
  );
}

function nextTask(): Promise<void> {
  return new Promise((done) => setTimeout(done, 0));
}

// A drawing that runs until the test lets it finish, noting when it started.
function heldDrawing(log: string[], name: string) {
  let finish = () => {};
  const held = new Promise<void>((done) => {
    finish = done;
  });
  return {
    draw: () => {
      log.push(`start ${name}`);
      return held.then(() => log.push(`end ${name}`));
    },
    finish: () => finish(),
  };
}

async function settle(): Promise<void> {
  for (let round = 0; round < 5; round++) await nextTask();
}

describe("drawInTurn", () => {
  const saved = globalThis.IntersectionObserver;
  beforeAll(() => {
    globalThis.IntersectionObserver = TestObserver as unknown as typeof IntersectionObserver;
  });
  afterAll(() => {
    globalThis.IntersectionObserver = saved;
  });

  it("draws one drawing at a time, each in a task after the one before it ended", async () => {
    const log: string[] = [];
    const first = heldDrawing(log, "first");
    const second = heldDrawing(log, "second");
    const drawn = [drawInTurn(null, first.draw), drawInTurn(null, second.draw)];
    await settle();
    expect(log).toEqual(["start first"]);
    first.finish();
    // A task queued as the first drawing ends runs before the second drawing starts.
    await Promise.resolve();
    await Promise.resolve();
    setTimeout(() => log.push("other task"), 0);
    await settle();
    expect(log).toEqual(["start first", "end first", "other task", "start second"]);
    second.finish();
    await Promise.all(drawn);
  });

  it("answers what the drawing answers, and its failure without stopping the next", async () => {
    const failing = drawInTurn(null, () => Promise.reject(new Error("no parse")));
    const next = drawInTurn(null, () => "svg");
    await expect(failing).rejects.toThrow("no parse");
    await expect(next).resolves.toBe("svg");
  });

  it("draws a drawing in the view before the ones queued earlier", async () => {
    const elements = new Map<string, HTMLElement>();
    render(
      ["early", "scrolledTo"].map((name) => (
        <Watched key={name} name={name} onElement={(element) => elements.set(name, element)} />
      )),
    );
    const log: string[] = [];
    const blocking = heldDrawing(log, "blocking");
    const drawn: Promise<unknown>[] = [drawInTurn(null, blocking.draw)];
    await settle();
    drawn.push(drawInTurn(elements.get("early")!, () => void log.push("early")));
    drawn.push(drawInTurn(elements.get("scrolledTo")!, () => void log.push("scrolledTo")));
    showInView(elements.get("scrolledTo")!);
    blocking.finish();
    await Promise.all(drawn);
    expect(log).toEqual(["start blocking", "end blocking", "scrolledTo", "early"]);
  });
});

describe("byDistanceToView", () => {
  // The window of jsdom is 768 pixels high.
  function at(top: number, bottom: number): Element {
    const element = document.createElement("div");
    element.getBoundingClientRect = () => ({ top, bottom }) as DOMRect;
    return element;
  }
  it("orders what is in view first, then by how far above or below it lies, without an element last", () => {
    const items = [
      { name: "far below", element: at(2000, 2100) },
      { name: "none", element: null },
      { name: "just above", element: at(-150, -50) },
      { name: "in view", element: at(100, 200) },
      { name: "across the bottom edge", element: at(700, 900) },
      { name: "just below", element: at(800, 900) },
    ];
    expect(byDistanceToView(items, (item) => item.element).map(({ item, distance }) => [item.name, distance])).toEqual([
      ["in view", 0],
      ["across the bottom edge", 0],
      ["just below", 32],
      ["just above", 50],
      ["far below", 1232],
      ["none", Number.POSITIVE_INFINITY],
    ]);
  });
});
