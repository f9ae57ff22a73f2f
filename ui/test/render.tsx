// Rendering React components into jsdom for the Vitest files, with the events a user's input sends. Every
// tree rendered is unmounted and its element removed after each test.

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach } from "vitest";
import { LanguageProvider, type UiLanguage } from "../src/i18n";

// React flushes effects inside act() only when it is told it runs in a test.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const mounted: { root: Root; host: HTMLElement; live: boolean }[] = [];

afterEach(() => {
  for (const entry of mounted.splice(0)) {
    if (entry.live) act(() => entry.root.unmount());
    entry.host.remove();
  }
});

export interface Rendered {
  host: HTMLElement;
  rerender: (node: ReactNode) => void;
  /** Unmounts the tree at once, as closing it in the app would; its element stays until the test ends. */
  unmount: () => void;
}

/** Renders the node into a new element of the document, inside the language context unless it is null. */
export function render(node: ReactNode, language: UiLanguage | null = "en"): Rendered {
  const host = document.createElement("div");
  document.body.append(host);
  const entry = { root: createRoot(host), host, live: true };
  const wrap = (inner: ReactNode) =>
    language === null ? inner : <LanguageProvider value={language}>{inner}</LanguageProvider>;
  act(() => entry.root.render(wrap(node)));
  mounted.push(entry);
  return {
    host,
    rerender: (next) => act(() => entry.root.render(wrap(next))),
    unmount: () => {
      entry.live = false;
      act(() => entry.root.unmount());
    },
  };
}

/** Lets pending promises and the renders they cause settle. */
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function click(element: Element | null, init: MouseEventInit = {}): void {
  if (element === null) throw new Error("no element to click");
  act(() => {
    element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ...init }));
  });
}

export function contextMenu(element: Element | null, init: MouseEventInit = {}): MouseEvent {
  if (element === null) throw new Error("no element to right-click");
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, ...init });
  act(() => {
    element.dispatchEvent(event);
  });
  return event;
}

/** Types into a controlled input the way React notices it. */
export function typeInto(input: Element | null, text: string): void {
  if (!(input instanceof HTMLInputElement)) throw new Error("not an input");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export function key(element: Element | null, keyName: string, init: KeyboardEventInit = {}): void {
  if (element === null) throw new Error("no element for the key");
  act(() => {
    element.dispatchEvent(new KeyboardEvent("keydown", { key: keyName, bubbles: true, cancelable: true, ...init }));
  });
}

export function texts(host: ParentNode, selector: string): string[] {
  return Array.from(host.querySelectorAll(selector), (element) => element.textContent ?? "");
}
