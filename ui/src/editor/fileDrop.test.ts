import { afterEach, describe, expect, it, vi } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { appendDocuments } from "./fileDrop";

afterEach(unmountEditors);

const source = (name: string, bytes: Uint8Array, text = "") => ({
  name,
  bytes: async () => bytes.buffer as ArrayBuffer,
  text: async () => text,
});

describe("appendDocuments", () => {
  it("appends what converts, names the file that does not and goes on with the next", async () => {
    const editor = mountEditor([{ type: "paragraph", content: "Existing" }]);
    const failed = vi.fn();
    await appendDocuments(
      editor,
      [
        source("broken.docx", new TextEncoder().encode("PK no archive")),
        source("notes.md", new Uint8Array(), "# Notes"),
      ],
      failed,
    );
    expect(failed).toHaveBeenCalledOnce();
    expect(String(failed.mock.calls[0][0])).toMatch(/^Error: "broken\.docx": ./);
    expect(editor.document.map((block) => block.type)).toContain("heading");
  });
});
