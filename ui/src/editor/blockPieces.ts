// A long run of new blocks (a long paste, a long document imported into the page) goes into the editor a piece
// per task: all of it in one step held the window for seconds, and the editor's paste of many blocks took time
// that grew faster than their number. Each piece follows the last block of the piece before it and joins the
// undo step of the insertion it continues, so one undo takes the whole insertion back. A save while pieces
// are still to come writes them where they will go: no save writes half an insertion.
import { blockToNode } from "@blocknote/core";
import type { Node as ProseMirrorNode } from "prosemirror-model";
import { childrenOf } from "../content/blockShape";
import type { PageBlock } from "../content/pageFile";
import { releaseGroupSelection } from "./groupSelection";
import { nextPieceSize } from "./pieceLoading";
import type { EditorPartialBlock, QuorvelEditor } from "./schema";

/** Up to this many blocks go in at once; the first piece of a longer run is this long. */
const INSERT_AT_ONCE_BLOCKS = 100;

/** Where a piece that cannot go in is told; the pieces after it are dropped. */
export type PieceFailed = (reason: unknown) => void;

interface Run {
  blocks: readonly PageBlock[];
  failed: PieceFailed;
  next: number;
  /** The id of the last block put in, which the next piece follows. */
  after: string;
  /** Where that block ended when it went in: the next piece's place while the block still ends there. */
  afterEnd: number | null;
  pieceSize: number;
  timer: ReturnType<typeof setTimeout> | null;
}

const pending = new WeakMap<QuorvelEditor, Set<Run>>();

/** The editor's view, or undefined once the editor is closed (the package then throws when asked). */
export function viewOf(editor: QuorvelEditor) {
  try {
    const view = editor.prosemirrorView;
    return view?.dom === undefined ? undefined : view;
  } catch {
    return undefined;
  }
}

function topLevelCount(editor: QuorvelEditor): number {
  return editor.prosemirrorState.doc.firstChild?.childCount ?? 0;
}

/**
 * Puts the next piece of the run in; false when the run cannot go on: its block or the view is gone, or the
 * editor refused the piece.
 */
function putPiece(editor: QuorvelEditor, run: Run, size: number): boolean {
  const view = viewOf(editor);
  const at = view === undefined ? null : insertionPoint(view.state.doc, run);
  if (view === undefined || at === null) return false;
  const started = performance.now();
  // Each block gets its id here, so the next piece knows the block it follows.
  const piece = run.blocks
    .slice(run.next, run.next + size)
    .map((block) => (typeof block.id === "string" ? block : { ...block, id: crypto.randomUUID() }));
  try {
    // Made into the editor's nodes directly: the package's insertion also reads every block back.
    const nodes = piece.map((block) =>
      blockToNode(block as EditorPartialBlock, editor.pmSchema, editor.schema.styleSchema),
    );
    const tr = view.state.tr.insert(at, nodes);
    releaseGroupSelection(view);
    // Counted with the step before it in the undo history, whatever time lies between the two.
    view.dispatch(tr.setMeta("appendedTransaction", tr));
    run.afterEnd = nodes.reduce((end, node) => end + node.nodeSize, at);
  } catch (reason) {
    run.failed(reason);
    return false;
  }
  run.next += piece.length;
  run.after = (piece.at(-1)?.id as string | undefined) ?? run.after;
  // Laid out inside its own time, so that pieces never add up to one long layout.
  void view.dom.offsetHeight;
  run.pieceSize = nextPieceSize(size, performance.now() - started, topLevelCount(editor));
  return true;
}

/**
 * Where the run's next piece goes: just after the block it follows. That is where the last piece ended unless the
 * document changed before it meanwhile; only then is the block looked for from the start, which costs time in
 * proportion to the page and, for every piece of a long insertion, added up to time that grew with its square.
 */
function insertionPoint(doc: ProseMirrorNode, run: Run): number | null {
  const end = run.afterEnd;
  if (end !== null && end <= doc.content.size) {
    const before = doc.resolve(end).nodeBefore;
    if (before?.type.name === "blockContainer" && before.attrs.id === run.after) return end;
  }
  return positionAfter(doc, run.after);
}

/** The position just after the block with the id, at whatever depth it stands, or null when there is none. */
function positionAfter(doc: ProseMirrorNode, id: string): number | null {
  let found: number | null = null;
  doc.descendants((node, pos) => {
    if (found !== null || node.isTextblock) return false;
    if (node.type.name === "blockContainer" && node.attrs.id === id) {
      found = pos + node.nodeSize;
      return false;
    }
    return true;
  });
  return found;
}

function end(editor: QuorvelEditor, run: Run): void {
  if (run.timer !== null) clearTimeout(run.timer);
  run.timer = null;
  pending.get(editor)?.delete(run);
}

type Placed = readonly { id: string }[];

/** Puts the text cursor at the end of a block's own content; a block without inline content takes none. */
export function caretAtEnd(editor: QuorvelEditor, blockId: string): void {
  const block = editor.getBlock(blockId);
  if (block !== undefined && block.content !== undefined) editor.setTextCursorPosition(block, "end");
}

/**
 * Puts the blocks in: the first piece at once, through `placeFirst` (which says where it goes), the rest after
 * it a piece per task. As after any paste, the text cursor goes after what went in: at the end of the first
 * piece at once, and at the end of the last once it is in, unless the writer has moved the cursor meanwhile.
 */
export function insertInPieces(
  editor: QuorvelEditor,
  blocks: readonly PageBlock[],
  placeFirst: (first: EditorPartialBlock[]) => Placed,
  failed: PieceFailed = console.error,
): void {
  const first = blocks.slice(0, INSERT_AT_ONCE_BLOCKS) as EditorPartialBlock[];
  const last = placeFirst(first).at(-1);
  if (last === undefined) return;
  caretAtEnd(editor, last.id);
  continueAfter(editor, last.id, blocks.slice(first.length), failed);
}

function continueAfter(
  editor: QuorvelEditor,
  afterId: string,
  blocks: readonly PageBlock[],
  failed: PieceFailed,
): void {
  if (blocks.length === 0) return;
  const caret = viewOf(editor)?.state.selection;
  const run: Run = {
    blocks,
    failed,
    next: 0,
    after: afterId,
    afterEnd: null,
    pieceSize: INSERT_AT_ONCE_BLOCKS,
    timer: null,
  };
  let runs = pending.get(editor);
  if (runs === undefined) {
    runs = new Set();
    pending.set(editor, runs);
  }
  runs.add(run);
  const step = () => {
    run.timer = null;
    if (!putPiece(editor, run, run.pieceSize)) end(editor, run);
    else if (run.next < run.blocks.length) run.timer = setTimeout(step, 0);
    else {
      end(editor, run);
      if (caret !== undefined && viewOf(editor)?.state.selection.eq(caret)) caretAtEnd(editor, run.after);
    }
  };
  run.timer = setTimeout(step, 0);
}

/** The blocks with `rest` after the block `id` at whatever depth it stands, or null when none has that id. */
function spliceAfter(blocks: readonly PageBlock[], id: string, rest: readonly PageBlock[]): PageBlock[] | null {
  const index = blocks.findIndex((block) => block.id === id);
  if (index >= 0) return [...blocks.slice(0, index + 1), ...rest, ...blocks.slice(index + 1)];
  for (const [at, block] of blocks.entries()) {
    const children = spliceAfter(childrenOf(block), id, rest);
    if (children !== null) return [...blocks.slice(0, at), { ...block, children }, ...blocks.slice(at + 1)];
  }
  return null;
}

/**
 * The page to save: the editor's blocks with the pieces still to come where they will go, so that a save
 * during a long insertion neither writes half of it nor waits for it.
 */
export function withPendingPieces(editor: QuorvelEditor, blocks: PageBlock[]): PageBlock[] {
  let page = blocks;
  for (const run of pending.get(editor) ?? []) page = spliceAfter(page, run.after, run.blocks.slice(run.next)) ?? page;
  return page;
}
