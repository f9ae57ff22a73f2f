import { BlockNoteEditor, type ExtensionFactoryInstance } from "@blocknote/core";
import { type EditorPartialBlock, editorSchema, type QuorvelEditor } from "../src/editor/schema";

// Editors on the application's schema mounted into the test page, for tests that need a real view. Each test
// file calls unmountEditors after every test.

const mounted: QuorvelEditor[] = [];

export function mountEditor(
  initialContent?: EditorPartialBlock[],
  extensions: ExtensionFactoryInstance[] = [],
): QuorvelEditor {
  const editor = BlockNoteEditor.create({ schema: editorSchema, initialContent, extensions });
  const host = document.createElement("div");
  document.body.appendChild(host);
  editor.mount(host);
  mounted.push(editor);
  return editor;
}

export function unmountEditors(): void {
  for (const editor of mounted.splice(0)) editor.unmount();
  document.body.innerHTML = "";
}
