// Where blocks from menus, pastes, imports and drops go in an open editor. Converted blocks may be partial
// (no ids, a plain text as content); the editor completes them as it inserts them.
import { normalizeNewlines } from "../convert/markdownConversions";
import type { PageBlock } from "../content/pageFile";
import { caretAtEnd, insertInPieces, type PieceFailed } from "./blockPieces";
import type { EditorPartialBlock, QuorvelEditor } from "./schema";

type EditorBlock = QuorvelEditor["document"][number];

/** The block of the text cursor, or null when the editor cannot say (it has no view yet, for one). */
export function cursorBlock(editor: QuorvelEditor): EditorBlock | null {
  try {
    return editor.getTextCursorPosition().block;
  } catch {
    return null;
  }
}

/** Whether converted blocks replace a target with this content instead of following it. */
export function replacesTarget(content: unknown): boolean {
  if (Array.isArray(content)) return content.length === 0;
  return typeof content === "string" && content.trim() === "";
}

/**
 * Inserts converted blocks at a block: the block with `blockId` while it still exists, else the block of
 * the text cursor. An empty or blank target is replaced by the blocks; any other is followed by them. A long
 * run of blocks goes in a piece at a time; a piece the editor refuses after the first is told to `failed`.
 */
export function insertBlocksHere(
  editor: QuorvelEditor,
  blocks: readonly PageBlock[],
  blockId: string | null,
  failed?: PieceFailed,
): void {
  if (blocks.length === 0) return;
  const target = (blockId === null ? undefined : editor.getBlock(blockId)) ?? cursorBlock(editor);
  if (target === null) return;
  insertInPieces(
    editor,
    blocks,
    (first) =>
      replacesTarget(target.content)
        ? editor.replaceBlocks([target], first).insertedBlocks
        : editor.insertBlocks(first, target, "after"),
    failed,
  );
}

/** Appends blocks after the last top-level block, so they land at the end of the page. */
export function appendBlocks(editor: QuorvelEditor, blocks: readonly PageBlock[]): void {
  const last = editor.document.at(-1);
  if (blocks.length === 0 || last === undefined) return;
  insertInPieces(editor, blocks, (first) => editor.insertBlocks(first, last, "after"));
}

/** One paragraph per line of the text, empty lines included, each holding its line as plain text. */
export function plainParagraphs(text: string): PageBlock[] {
  return normalizeNewlines(text)
    .split("\n")
    .map((line) => ({ type: "paragraph", content: line }));
}

/**
 * Puts the text cursor at the end of a block and focuses the editor. The cursor moves at once: a busy
 * machine can hold the next frame back for a second, and a click or key that comes before it keeps its
 * place. The focus follows in that frame, once the menu the block was picked from has closed, unless the
 * editor has it again or the user has put it into another field meanwhile. A block without inline
 * content (a diagram, a chart) takes no cursor.
 */
export function focusBlockEnd(editor: QuorvelEditor, blockId: string): void {
  caretAtEnd(editor, blockId);
  const focusedBefore = document.activeElement;
  requestAnimationFrame(() => {
    const focused = document.activeElement;
    if (editor.isFocused() || (focused !== focusedBefore && focused !== null && focused !== document.body)) return;
    try {
      editor.focus();
    } catch {
      // The editor went away in the meantime.
    }
  });
}

/** Where a new block from a menu goes relative to its target. */
export type Placement = "replaceEmpty" | "after";

/**
 * Places one new block at a target and moves the cursor into it. "replaceEmpty" turns a target whose
 * content is an empty list into the new block and follows any other target; "after" always follows it.
 */
export function placeNewBlock(
  editor: QuorvelEditor,
  target: EditorBlock,
  block: PageBlock,
  placement: Placement,
): void {
  const partial = block as EditorPartialBlock;
  const empty = Array.isArray(target.content) && target.content.length === 0;
  const placed =
    placement === "replaceEmpty" && empty
      ? editor.updateBlock(target, partial)
      : editor.insertBlocks([partial], target, "after")[0];
  focusBlockEnd(editor, placed.id);
}
