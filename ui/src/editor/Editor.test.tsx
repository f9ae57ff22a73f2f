import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { de, en } from "@blocknote/core/locales";
import "../../test/editorEnvironment";
import { render, settle, type Rendered } from "../../test/render";
import { renderEditor } from "../../test/renderEditor";
import type { UiLanguage } from "../i18n";
import { PageEditor } from "./PageEditor";
import type { PageBlock } from "../content/pageFile";

let shown: Rendered;
let host: HTMLElement;

function show(node: ReactNode, lang: UiLanguage = "en") {
  shown = render(node, lang);
  host = shown.host;
}

function mount(lang: UiLanguage, onSave = vi.fn(), initialContent?: PageBlock[]) {
  shown = renderEditor(onSave, initialContent, lang);
  host = shown.host;
  return onSave;
}

// The placeholder texts are rules of a shared style sheet, under a class the editor's element carries.
function placeholderRules(): string {
  const editorClass = [...host.querySelector(".ProseMirror")!.classList].find((name) =>
    name.startsWith("lv-placeholders-"),
  );
  expect(editorClass).toBeDefined();
  return [...document.styleSheets]
    .flatMap((sheet) => [...sheet.cssRules].map((rule) => rule.cssText))
    .filter((text) => text.startsWith(`.${editorClass} `))
    .join("\n");
}

function styleRuleCount(): number {
  return [...document.styleSheets].reduce((count, sheet) => count + sheet.cssRules.length, 0);
}

// The listeners put on the document or the window since the call and still there, as "target type" texts in
// the order they were added. A listener goes with its remove call, or when the signal it was added with aborts.
function watchListeners(): { live: () => string[]; stop: () => void } {
  const live: { target: EventTarget; type: string; listener: unknown; capture: boolean }[] = [];
  const capturing = (options?: boolean | EventListenerOptions) =>
    typeof options === "boolean" ? options : options?.capture === true;
  const find = (target: EventTarget, type: string, listener: unknown, capture: boolean) =>
    live.findIndex(
      (entry) =>
        entry.target === target && entry.type === type && entry.listener === listener && entry.capture === capture,
    );
  const spies = ([document, window] as EventTarget[]).flatMap((target) => {
    const add = target.addEventListener.bind(target);
    const remove = target.removeEventListener.bind(target);
    return [
      vi.spyOn(target, "addEventListener").mockImplementation((type, listener, options) => {
        add(type, listener, options);
        const capture = capturing(options);
        // Adding the same listener again adds nothing.
        if (find(target, type, listener, capture) >= 0) return;
        const entry = { target, type, listener, capture };
        live.push(entry);
        if (typeof options === "object" && options.signal !== undefined) {
          options.signal.addEventListener("abort", () => {
            const index = live.indexOf(entry);
            if (index >= 0) live.splice(index, 1);
          });
        }
      }),
      vi.spyOn(target, "removeEventListener").mockImplementation((type, listener, options) => {
        remove(type, listener, options);
        const index = find(target, type, listener, capturing(options));
        if (index >= 0) live.splice(index, 1);
      }),
    ];
  });
  return {
    live: () => live.map((entry) => `${entry.target === document ? "document" : "window"} ${entry.type}`),
    stop: () => {
      for (const spy of spies) spy.mockRestore();
    },
  };
}

describe("Editor", () => {
  const cases: { lang: UiLanguage; expected: string; other: string }[] = [
    { lang: "de", expected: de.placeholders.default!, other: en.placeholders.default! },
    { lang: "en", expected: en.placeholders.default!, other: de.placeholders.default! },
  ];
  for (const c of cases) {
    it(`uses the editor package's ${c.lang} dictionary`, () => {
      mount(c.lang);
      expect(placeholderRules(), c.lang).toContain(c.expected);
      expect(placeholderRules(), c.lang).not.toContain(c.other);
    });
  }

  it("the page editor makes a new editor for a new key and adds or removes no style element or rule and leaves the root's style alone", () => {
    const pageEditor = (editorKey: string) => (
      <PageEditor
        editorKey={editorKey}
        onSave={vi.fn()}
        pages={[]}
        pageId="p1"
        readOnly={false}
        mdPaste="ask"
        theme="light"
        autoFocus={false}
        onError={vi.fn()}
      />
    );
    show(pageEditor("first"));
    const firstView = host.querySelector(".ProseMirror");
    const rules = styleRuleCount();
    const observer = new MutationObserver(() => {});
    observer.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ["style"] });
    shown.rerender(pageEditor("second"));
    const records = observer.takeRecords();
    observer.disconnect();
    const sheetsMoved = records
      .flatMap((record) => [...record.addedNodes, ...record.removedNodes])
      .filter((node) => node.nodeName === "STYLE" || node.nodeName === "LINK");
    // A style change on the root element restyles the whole window.
    const rootStyled = records.filter(
      (record) => record.type === "attributes" && record.target === document.documentElement,
    );
    expect(host.querySelector(".ProseMirror")).not.toBe(firstView);
    expect(sheetsMoved).toEqual([]);
    expect(rootStyled).toEqual([]);
    expect(styleRuleCount()).toBe(rules);
  });

  it("a page switch takes away the listeners the old editor put on the document and the window", async () => {
    const pageEditor = (editorKey: string) => (
      <PageEditor
        editorKey={editorKey}
        onSave={vi.fn()}
        pages={[]}
        pageId={editorKey}
        readOnly={false}
        mdPaste="ask"
        theme="light"
        autoFocus={false}
        onError={vi.fn()}
      />
    );
    show(pageEditor("first"));
    await settle();
    // Watched from here on, so that only the listeners of later editors count (React's own, which its
    // root adds once, do not).
    const listeners = watchListeners();
    try {
      shown.rerender(pageEditor("second"));
      await settle();
      const perEditor = listeners.live();
      expect(perEditor.length).toBeGreaterThan(0);
      for (const key of ["third", "fourth", "fifth"]) {
        shown.rerender(pageEditor(key));
        await settle();
        expect(listeners.live(), key).toEqual(perEditor);
      }
      shown.unmount();
      expect(listeners.live()).toEqual([]);
    } finally {
      listeners.stop();
    }
  });

  // Types into the mounted editor through its view, as the browser's input handling would.
  function typeText(text: string) {
    const dom = host.querySelector(".ProseMirror") as HTMLElement & {
      editor?: { view: import("prosemirror-view").EditorView };
    };
    const view = dom.editor!.view;
    act(() => view.dispatch(view.state.tr.insertText(text)));
  }

  function savedTexts(onSave: ReturnType<typeof vi.fn>, call: number): string[] {
    const blocks = onSave.mock.calls[call][0] as { content?: { text?: string }[] }[];
    return blocks.map((block) => (block.content ?? []).map((item) => item.text ?? "").join(""));
  }

  it("a change is saved 600 ms after it, once", async () => {
    const onSave = mount("en");
    typeText("hello");
    await new Promise((done) => setTimeout(done, 300));
    expect(onSave).not.toHaveBeenCalled();
    await new Promise((done) => setTimeout(done, 450));
    expect(onSave).toHaveBeenCalledTimes(1);
    // The editor keeps an empty paragraph at the end of what it saves.
    expect(savedTexts(onSave, 0)).toEqual(["hello", ""]);
    shown.unmount();
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it("closing with a change pending saves it at once", () => {
    const onSave = mount("en");
    typeText("bye");
    shown.unmount();
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(savedTexts(onSave, 0)[0]).toBe("bye");
  });

  it("closing without a change saves nothing, also a page read without the trailing paragraph", () => {
    const heading = { type: "heading", props: { level: 1 }, content: [{ type: "text", text: "Title", styles: {} }] };
    for (const content of [undefined, [heading] as PageBlock[]]) {
      const onSave = mount("en", vi.fn(), content);
      shown.unmount();
      expect(onSave).not.toHaveBeenCalled();
    }
  });
});
