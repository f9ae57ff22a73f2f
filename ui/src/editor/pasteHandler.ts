// The editor's paste handler: it applies the paste rule and carries out what the rule says.
import type { RefObject } from "react";
import { type BlockNoteEditorOptions, blockToNode } from "@blocknote/core";
import { Slice } from "prosemirror-model";
import type { PageBlock } from "../content/pageFile";
import { markdownToBlocks } from "../convert/markdownConversions";
import type { MdPasteBehavior } from "../lib/appSettings";
import { viewOf } from "./blockPieces";
import { cursorBlock, insertBlocksHere, plainParagraphs } from "./insertBlocks";
import { pasteAction } from "./pasteRule";
import type { EditorPartialBlock, EditorSchema, QuorvelEditor } from "./schema";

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
    insertBlocksHere(editor, await markdownToBlocks(text), blockId, failed);
  } catch (reason) {
    failed(reason);
  }
}

export function pasteAsPlainText(editor: QuorvelEditor, text: string, blockId: string | null): void {
  insertBlocksHere(editor, plainParagraphs(text), blockId);
}

// The clipboard types the package takes before plain text, in its order; files come after it.
const TAKEN_BEFORE_TEXT = ["vscode-editor-data", "blocknote/html", "text/markdown", "text/html"];

/** Whether the package's default handling would read the clipboard's plain text as Markdown. */
function packageReadsPlainText(data: DataTransfer | null, cursor: ReturnType<typeof cursorBlock>): boolean {
  if (data === null || cursor?.type === "codeBlock") return false;
  const types = [...data.types];
  return types.includes("text/plain") && !types.some((type) => TAKEN_BEFORE_TEXT.includes(type));
}

/**
 * Plain text from this length on is read by the reader of Markdown pastes, in the worker: the package reads it
 * on the window's thread, in time that grows with the square of some texts' length (60 KB of "[a" held the
 * window for seconds).
 */
const LONG_PLAIN_TEXT = 10_000;

/** Puts a paragraph's content in at the selection, as the package puts a pasted line; false where it cannot. */
function insertInline(editor: QuorvelEditor, paragraph: PageBlock): boolean {
  const view = viewOf(editor);
  if (view === undefined || !view.state.selection.$from.parent.isTextblock) return false;
  const container = blockToNode(paragraph as EditorPartialBlock, editor.pmSchema, editor.schema.styleSchema);
  const content = container.firstChild?.content;
  if (content === undefined) return false;
  view.dispatch(view.state.tr.replaceSelection(new Slice(content, 0, 0)).scrollIntoView());
  return true;
}

/**
 * Long plain text read as Markdown, as the package would read it: one paragraph goes in at the cursor, more
 * blocks go in at the cursor's block of the moment the reading ends.
 */
async function pasteLongPlainText(editor: QuorvelEditor, text: string, failed: PasteFailed): Promise<void> {
  try {
    const blocks = await markdownToBlocks(text);
    if (blocks.length === 1 && blocks[0].type === "paragraph" && insertInline(editor, blocks[0])) return;
    insertBlocksHere(editor, blocks, null, failed);
  } catch (reason) {
    failed(reason);
  }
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
      case "default": {
        if (text.length >= LONG_PLAIN_TEXT && packageReadsPlainText(data, cursor)) {
          void pasteLongPlainText(editor, text, failed);
          return true;
        }
        // The text is no Markdown by the rule above: the package's own guess, whose patterns take time that
        // grows with the square of a run of blank lines, is not asked again. Plain text alone is read as
        // Markdown all the same, and HTML beside it is taken as HTML.
        return defaultPasteHandler({ prioritizeMarkdownOverHTML: false });
      }
      default: {
        const unknown: never = action;
        throw new Error(`unknown paste action ${String(unknown)}`);
      }
    }
  };
}
