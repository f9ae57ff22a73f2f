import { afterEach, describe, expect, it } from "vitest";
import { focusAtStart } from "./autoFocus";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import type { EditorPartialBlock } from "./schema";

afterEach(unmountEditors);

const PAGE: EditorPartialBlock[] = [
  { type: "heading", props: { level: 1 }, content: "Roadmap" },
  { type: "paragraph", content: "Quarterly" },
];

describe("focusAtStart", () => {
  it("puts the cursor at the end of the first block of an editor without the focus", () => {
    const editor = mountEditor(PAGE);
    focusAtStart(editor);
    expect(editor.getTextCursorPosition().block.id).toBe(editor.document[0].id);
    expect(editor.isFocused()).toBe(true);
  });

  it("leaves the cursor where the typing put it when the editor has the focus already", () => {
    const editor = mountEditor(PAGE);
    editor.focus();
    editor.setTextCursorPosition(editor.document[1], "end");
    focusAtStart(editor);
    expect(editor.getTextCursorPosition().block.id).toBe(editor.document[1].id);
  });
});
