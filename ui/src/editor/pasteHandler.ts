// The editor's paste handler: it applies the paste rule and carries out what the rule says.
import type { RefObject } from "react";
import type { BlockNoteEditorOptions } from "@blocknote/core";
import { markdownToBlocks } from "../convert/markdownConversions";
import type { MdPasteBehavior } from "../lib/appSettings";
import { cursorBlock, insertBlocksHere, plainParagraphs } from "./insertBlocks";
import { pasteAction } from "./pasteRule";
import type { EditorSchema, QuorvelEditor } from "./schema";

/** An open paste prompt: the pasted text and the block that held the cursor, if it could be read. */
export interface PastePromptState {
  text: string;
  blockId: string | null;
}

type PasteHandler = NonNullable<
  BlockNoteEditorOptions<
    EditorSchema["blockSchema"],
    EditorSchema["inlineContentSchema"],
    EditorSchema["styleSchema"]
  >["pasteHandler"]
>;

/** Where a paste that could not be converted or inserted is told. */
export type PasteFailed = (reason: unknown) => void;

/**
 * Converts Markdown text and inserts the blocks at the block that exists once the conversion is done. A paste
 * that cannot be converted or inserted inserts nothing and is told to `failed`.
 */
export async function pasteAsMarkdown(
  editor: QuorvelEditor,
  text: string,
  blockId: string | null,
  failed: PasteFailed,
): Promise<void> {
  try {
    insertBlocksHere(editor, await markdownToBlocks(text), blockId);
  } catch (reason) {
    failed(reason);
  }
}

export function pasteAsPlainText(editor: QuorvelEditor, text: string, blockId: string | null): void {
  insertBlocksHere(editor, plainParagraphs(text), blockId);
}

/**
 * The handler the editor is made with. The paste setting is read from `mdPaste` at each paste, so a change
 * of the setting never has to make the editor anew.
 */
export function createPasteHandler(
  mdPaste: RefObject<MdPasteBehavior>,
  openPrompt: (prompt: PastePromptState) => void,
  failed: PasteFailed,
): PasteHandler {
  return ({ event, editor, defaultPasteHandler }) => {
    const data = event.clipboardData;
    const text = data?.getData("text/plain") ?? "";
    const html = data?.getData("text/html") ?? "";
    const cursor = cursorBlock(editor);
    const action = pasteAction({
      text,
      html,
      types: data === null ? [] : [...data.types],
      inCodeBlock: cursor?.type === "codeBlock",
      mdPaste: mdPaste.current,
    });
    switch (action) {
      case "markdown":
        // The blocks go in at the cursor's block of the moment the conversion ends.
        void pasteAsMarkdown(editor, text, null, failed);
        return true;
      case "plain":
        pasteAsPlainText(editor, text, null);
        return true;
      case "prompt":
        openPrompt({ text, blockId: cursor?.id ?? null });
        return true;
      case "default":
        return defaultPasteHandler();
      default: {
        const unknown: never = action;
        throw new Error(`unknown paste action ${String(unknown)}`);
      }
    }
  };
}
