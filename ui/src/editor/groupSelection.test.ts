import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { releaseGroupSelection } from "./groupSelection";

afterEach(unmountEditors);

function editorWithSelection(place: (group: Element) => [Node, number]) {
  const editor = mountEditor([
    { id: "a", type: "paragraph", content: "First" },
    { id: "b", type: "paragraph", content: "Second" },
  ]);
  const view = editor.prosemirrorView;
  const group = view.dom.firstElementChild!;
  const selection = document.getSelection()!;
  selection.collapse(...place(group));
  return { view, selection };
}

describe("the page's selection on the top-level block group", () => {
  it("is taken off the group while the editor has no focus", () => {
    const { view, selection } = editorWithSelection((group) => [group, 1]);
    expect(view.hasFocus()).toBe(false);
    releaseGroupSelection(view);
    expect(selection.rangeCount).toBe(0);
  });

  it("is left where it is inside a block's text", () => {
    const { view, selection } = editorWithSelection((group) => {
      const text = group.querySelector('[data-id="b"] .bn-inline-content')!.firstChild!;
      return [text, 2];
    });
    releaseGroupSelection(view);
    expect(selection.rangeCount).toBe(1);
    expect(selection.anchorOffset).toBe(2);
  });
});
