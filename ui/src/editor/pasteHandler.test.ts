import { afterEach, describe, expect, it, vi } from "vitest";
import { BlockNoteEditor } from "@blocknote/core";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { pasteAsMarkdown } from "./pasteHandler";
import type { QuorvelEditor } from "./schema";

afterEach(unmountEditors);

describe("pasteAsMarkdown", () => {
  it("inserts code in link text and bold code as the editor holds them", async () => {
    const editor = mountEditor();
    const failed = vi.fn();
    await pasteAsMarkdown(editor, "See [`api.js`](./api.js)\n\n**`make`** builds it", null, failed);
    expect(failed).not.toHaveBeenCalled();
    expect(editor.document.slice(0, 2).map((block) => block.content)).toEqual([
      [
        { type: "text", text: "See ", styles: {} },
        { type: "link", href: "./api.js", content: [{ type: "text", text: "api.js", styles: {} }] },
      ],
      [
        { type: "text", text: "make", styles: { bold: true } },
        { type: "text", text: " builds it", styles: {} },
      ],
    ]);
  });

  it("tells a paste the editor cannot take instead of dropping it", async () => {
    // An editor without the application's blocks refuses the hint that the text becomes.
    const editor = BlockNoteEditor.create() as unknown as QuorvelEditor;
    editor.mount(document.body.appendChild(document.createElement("div")));
    const failed = vi.fn();
    await pasteAsMarkdown(editor, "{% hint %}\nCareful\n{% endhint %}", null, failed);
    expect(failed).toHaveBeenCalledOnce();
    expect(failed.mock.calls[0][0]).toBeInstanceOf(Error);
    editor.unmount();
  });
});
