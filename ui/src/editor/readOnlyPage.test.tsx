import "../../test/editorEnvironment";
import { act } from "react";
import type { EditorView } from "prosemirror-view";
import { describe, expect, it, vi } from "vitest";
import { renderEditor } from "../../test/renderEditor";
import type { PageBlock } from "../content/pageFile";
import { LOAD_AT_ONCE_BLOCKS } from "./pieceLoading";

const paragraph = (id: string, text: string): PageBlock => ({
  id,
  type: "paragraph",
  props: {},
  content: [{ type: "text", text, styles: {} }],
  children: [],
});
const PAGE = [paragraph("b1", "First"), paragraph("b2", "Second")];

function mount(content: PageBlock[], readOnly: boolean) {
  const onSave = vi.fn();
  const shown = renderEditor(onSave, content, "en", readOnly);
  const dom = shown.host.querySelector(".ProseMirror") as HTMLElement & { editor?: { view: EditorView } };
  return { shown, view: dom.editor!.view, onSave };
}

function texts(view: EditorView): string[] {
  const found: string[] = [];
  view.state.doc.firstChild!.forEach((node) => {
    found.push(node.textContent);
  });
  return found;
}

// Changes made without typing into the view: what a block's own controls and the block menu dispatch.
const changes: { what: string; change: (view: EditorView) => void }[] = [
  { what: "text put in", change: (view) => view.dispatch(view.state.tr.insertText("typed ", 3)) },
  {
    what: "the first block taken out",
    change: (view) => view.dispatch(view.state.tr.delete(1, view.state.doc.firstChild!.firstChild!.nodeSize + 1)),
  },
];

describe("a page of a workspace that can only be read", () => {
  for (const { what, change } of changes) {
    it(`keeps the page as it was read and saves nothing: ${what}`, () => {
      const { shown, view, onSave } = mount(PAGE, true);
      expect(view.editable).toBe(false);
      act(() => change(view));
      expect(texts(view)).toEqual(["First", "Second"]);
      // Closing the editor saves a pending change at once: there is none.
      shown.unmount();
      expect(onSave).not.toHaveBeenCalled();
    });

    it(`takes and saves the change on a page that can be written: ${what}`, () => {
      const { shown, view, onSave } = mount(PAGE, false);
      expect(view.editable).toBe(true);
      act(() => change(view));
      expect(texts(view)).not.toEqual(["First", "Second"]);
      shown.unmount();
      expect(onSave).toHaveBeenCalledOnce();
    });
  }

  it("still takes in every block of a long page, and saves nothing", async () => {
    const count = LOAD_AT_ONCE_BLOCKS + 300;
    const page = Array.from({ length: count }, (_, i) => paragraph(`b${i}`, `Block ${i}`));
    const { shown, view, onSave } = mount(page, true);
    await vi.waitFor(() => expect(view.state.doc.firstChild!.childCount).toBe(count), { timeout: 30000, interval: 20 });
    expect(texts(view).at(-1)).toBe(`Block ${count - 1}`);
    shown.unmount();
    expect(onSave).not.toHaveBeenCalled();
  });
});
