// Rendering of components into jsdom for tests, with a stand-in for the native host that answers the
// ipc calls the components make. The real channel is exercised by the end-to-end suite.

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll } from "vitest";
import { LanguageProvider, type UiLanguage } from "../../i18n";

let mounted: { root: Root; host: HTMLElement }[] = [];

/** The height jsdom, which lays nothing out, reports for the tree's scroll box: 10 rows of 32 px. */
export const TREE_VIEW_HEIGHT = 320;

// The tree draws the rows its scroll box has room for, so that box is given a height here.
Object.defineProperty(HTMLElement.prototype, "clientHeight", {
  configurable: true,
  get(this: HTMLElement) {
    return this.classList.contains("tree") ? TREE_VIEW_HEIGHT : 0;
  },
});

beforeAll(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  for (const { root, host } of mounted) {
    act(() => root.unmount());
    host.remove();
  }
  mounted = [];
  hostAnswers.clear();
  hostCalls.length = 0;
});

export interface Rendered {
  host: HTMLElement;
  rerender: (node: ReactNode) => void;
}

export function render(node: ReactNode, language: UiLanguage = "en"): Rendered {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const wrap = (inner: ReactNode) => <LanguageProvider value={language}>{inner}</LanguageProvider>;
  act(() => root.render(wrap(node)));
  mounted.push({ root, host });
  return { host, rerender: (next) => act(() => root.render(wrap(next))) };
}

/** A host answer: a value to send back, or a function of the call's arguments that may return a promise. */
export type HostAnswer = { ok: unknown } | { error: string } | ((args: Record<string, unknown>) => Promise<unknown>);

export const hostAnswers = new Map<string, HostAnswer>();
export const hostCalls: { name: string; args: Record<string, unknown> }[] = [];

function reply(status: number, value: unknown): Response {
  return new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
}

globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
  const name = decodeURI(String(input).replace(/^ipc:\/\/localhost\//, ""));
  const args = JSON.parse(String(init?.body ?? "{}")) as Record<string, unknown>;
  hostCalls.push({ name, args });
  const answer = hostAnswers.get(name);
  if (answer === undefined) return reply(400, `Command ${name} not found`);
  if (typeof answer === "function") {
    try {
      return reply(200, await answer(args));
    } catch (reason) {
      return reply(400, String(reason));
    }
  }
  return "ok" in answer ? reply(200, answer.ok) : reply(400, answer.error);
};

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
