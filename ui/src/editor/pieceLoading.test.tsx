import "../../test/editorEnvironment";
import { act } from "react";
import { undo, undoDepth } from "prosemirror-history";
import { AllSelection, Selection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { describe, expect, it, type Mock, vi } from "vitest";
import type { Rendered } from "../../test/render";
import { renderEditor } from "../../test/renderEditor";
import type { PageBlock } from "../content/pageFile";
import { FIRST_PIECE_BLOCKS, LOAD_AT_ONCE_BLOCKS, nextPieceSize } from "./pieceLoading";

const COUNT = LOAD_AT_ONCE_BLOCKS + 400;
const id = (i: number) => `b${String(i).padStart(7, "0")}-0000-4000-8000-000000000000`;
const PAGE: PageBlock[] = Array.from({ length: COUNT }, (_, i) => ({
  id: id(i),
  type: i % 9 === 0 ? "heading" : "paragraph",
  props: i % 9 === 0 ? { level: 2 } : {},
  content: [{ type: "text", text: `Block ${i}`, styles: {} }],
  children: [],
}));

type SaveSpy = Mock<(blocks: PageBlock[]) => void>;
const saveSpy = (): SaveSpy => vi.fn();

function mount(onSave: SaveSpy, content: PageBlock[] = PAGE): { shown: Rendered; view: EditorView } {
  const shown = renderEditor(onSave, content);
  const dom = shown.host.querySelector(".ProseMirror") as HTMLElement & { editor?: { view: EditorView } };
  return { shown, view: dom.editor!.view };
}

function topLevel(view: EditorView): { id: string; text: string }[] {
  const blocks: { id: string; text: string }[] = [];
  view.state.doc.firstChild!.forEach((node) => {
    blocks.push({ id: node.attrs.id, text: node.textContent });
  });
  return blocks;
}

async function loaded(view: EditorView, count: number) {
  await vi.waitFor(() => expect(view.state.doc.firstChild!.childCount).toBeGreaterThanOrEqual(count), {
    timeout: 30000,
    interval: 20,
  });
}

// Presses a key as the view sees it; true when one of the editor's key maps took it.
function press(view: EditorView, key: string, modifiers: { ctrlKey?: boolean; shiftKey?: boolean } = {}): boolean {
  const event = new KeyboardEvent("keydown", { key, ...modifiers, bubbles: true, cancelable: true });
  let handled = false;
  act(() => {
    handled = view.someProp("handleKeyDown", (handler) => handler(view, event)) ?? false;
  });
  return handled;
}

// The id of the top-level block holding the selection's head.
function headBlockId(view: EditorView): string {
  const $head = view.state.selection.$head;
  return $head.node(2).attrs.id;
}

const savedIds = (onSave: SaveSpy, call: number) =>
  (onSave.mock.calls[call][0] as { id?: string }[]).map((block) => block.id);

describe("a long page going into the editor a piece at a time", () => {
  it("opens with its first blocks, takes in the rest in order outside the undo history, and saves nothing", async () => {
    const onSave = saveSpy();
    const { shown, view } = mount(onSave);
    expect(view.state.doc.firstChild!.childCount).toBe(FIRST_PIECE_BLOCKS);
    await loaded(view, COUNT);
    expect(topLevel(view)).toEqual(PAGE.map((_, i) => ({ id: id(i), text: `Block ${i}` })));
    expect(undoDepth(view.state)).toBe(0);
    shown.unmount();
    expect(onSave).not.toHaveBeenCalled();
  });

  it("a page of up to the limit goes in at once", () => {
    const { view } = mount(saveSpy(), PAGE.slice(0, LOAD_AT_ONCE_BLOCKS));
    expect(view.state.doc.firstChild!.childCount).toBe(LOAD_AT_ONCE_BLOCKS);
  });

  it("closing with an edit made while the rest goes in saves every block of the page", () => {
    const onSave = saveSpy();
    const { shown, view } = mount(onSave);
    act(() => view.dispatch(view.state.tr.insertText("new ", 3)));
    expect(view.state.doc.firstChild!.childCount).toBeLessThan(COUNT);
    shown.unmount();
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(savedIds(onSave, 0)).toEqual(PAGE.map((block) => block.id));
    expect(JSON.stringify(onSave.mock.calls[0][0][0])).toContain("new Block 0");
  });

  it("an edit while the rest goes in is saved with every block, and the page then ends in an empty paragraph", async () => {
    const onSave = saveSpy();
    const { shown, view } = mount(onSave);
    act(() => view.dispatch(view.state.tr.insertText("new ", 3)));
    await loaded(view, COUNT + 1);
    const blocks = topLevel(view);
    expect(blocks.slice(0, COUNT).map((block) => block.id)).toEqual(PAGE.map((block) => block.id));
    expect(blocks[0].text).toBe("new Block 0");
    expect(blocks[COUNT].text).toBe("");
    // Every save, during the loading or after it, holds the whole page.
    await vi.waitFor(() => expect(onSave).toHaveBeenCalled(), { timeout: 5000 });
    shown.unmount();
    for (let call = 0; call < onSave.mock.calls.length; call++) {
      expect(savedIds(onSave, call).slice(0, COUNT)).toEqual(PAGE.map((block) => block.id));
    }
    expect(savedIds(onSave, onSave.mock.calls.length - 1)).toHaveLength(COUNT + 1);
  });
});

// A selection across the whole page makes the editor's menus look at every block: slow under jsdom on a busy machine.
const WHOLE_PAGE_TIMEOUT_MS = 120000;

describe("commands about the whole page while it goes in", () => {
  it(
    "select all takes in the rest first and selects every block; Backspace and undo give every block back",
    async () => {
      const onSave = saveSpy();
      const { shown, view } = mount(onSave);
      expect(press(view, "a", { ctrlKey: true })).toBe(true);
      expect(view.state.doc.firstChild!.childCount).toBe(COUNT);
      expect(view.state.selection).toBeInstanceOf(AllSelection);
      act(() => view.dispatch(view.state.tr.deleteSelection()));
      expect(view.state.doc.textContent).toBe("");
      act(() => undo(view.state, view.dispatch));
      expect(topLevel(view).slice(0, COUNT)).toEqual(PAGE.map((_, i) => ({ id: id(i), text: `Block ${i}` })));
      // Nothing is left to come in behind the restored page.
      await new Promise((done) => setTimeout(done, 200));
      expect(
        topLevel(view)
          .slice(0, COUNT)
          .map((block) => block.id),
      ).toEqual(PAGE.map((block) => block.id));
      shown.unmount();
      expect(savedIds(onSave, onSave.mock.calls.length - 1).slice(0, COUNT)).toEqual(PAGE.map((block) => block.id));
    },
    WHOLE_PAGE_TIMEOUT_MS,
  );

  const ends: { key: string; shiftKey: boolean; head: string; extends: boolean }[] = [
    { key: "End", shiftKey: false, head: id(COUNT - 1), extends: false },
    { key: "End", shiftKey: true, head: id(COUNT - 1), extends: true },
    { key: "Home", shiftKey: false, head: id(0), extends: false },
  ];
  for (const end of ends) {
    it(
      `Ctrl+${end.shiftKey ? "Shift+" : ""}${end.key} goes to the page's ${end.key === "End" ? "last" : "first"} block`,
      () => {
        const { shown, view } = mount(saveSpy());
        act(() => view.dispatch(view.state.tr.setSelection(Selection.near(view.state.doc.resolve(200)))));
        const anchor = view.state.selection.anchor;
        expect(press(view, end.key, { ctrlKey: true, shiftKey: end.shiftKey })).toBe(true);
        expect(headBlockId(view)).toBe(end.head);
        expect(view.state.selection.anchor === anchor).toBe(end.extends);
        shown.unmount();
      },
      WHOLE_PAGE_TIMEOUT_MS,
    );
  }

  it("a piece neither moves the caret nor goes into an undo step", async () => {
    const { shown, view } = mount(saveSpy());
    act(() => view.dispatch(view.state.tr.setSelection(Selection.near(view.state.doc.resolve(200)))));
    act(() => view.dispatch(view.state.tr.insertText("typed ")));
    const caret = view.state.selection.head;
    await loaded(view, COUNT);
    expect(view.state.selection.head).toBe(caret);
    act(() => undo(view.state, view.dispatch));
    expect(view.state.doc.firstChild!.childCount).toBeGreaterThanOrEqual(COUNT);
    expect(view.state.doc.textContent).not.toContain("typed ");
    shown.unmount();
  });
});

describe("the size of the next piece", () => {
  const cases: { what: string; size: number; tookMs: number; inEditor: number; next: number }[] = [
    { what: "a quick piece doubles", size: 400, tookMs: 30, inEditor: 1000, next: 800 },
    { what: "a piece under the budget grows in proportion", size: 400, tookMs: 60, inEditor: 1000, next: 533 },
    { what: "a piece over the budget shrinks in proportion", size: 400, tookMs: 120, inEditor: 1000, next: 266 },
    { what: "a slow piece halves", size: 400, tookMs: 300, inEditor: 1000, next: 200 },
    { what: "a piece that took no measurable time doubles", size: 400, tookMs: 0, inEditor: 1000, next: 800 },
    { what: "no piece is smaller than the smallest", size: 100, tookMs: 300, inEditor: 150, next: 100 },
    { what: "no piece is larger than the largest", size: 4000, tookMs: 10, inEditor: 5000, next: 4000 },
    // The view's walk of a long page alone outlasts the budget: halving would only add pieces.
    { what: "a slow piece still holds a share of the page", size: 400, tookMs: 300, inEditor: 40000, next: 625 },
    { what: "a share above the largest is held to it", size: 4000, tookMs: 600, inEditor: 400000, next: 4000 },
  ];
  for (const { what, size, tookMs, inEditor, next } of cases) {
    it(what, () => expect(nextPieceSize(size, tookMs, inEditor)).toBe(next));
  }
});
