import { blockToNode } from "@blocknote/core";
import type { PageBlock } from "../content/pageFile";
import type { EditorView } from "prosemirror-view";
import { releaseGroupSelection } from "./groupSelection";
import type { EditorPartialBlock, QuorvelEditor } from "./schema";

// A very long page does not go into the editor at once: building the view of tens of thousands of blocks and
// laying it out held the window for many seconds. The editor is made with the page's first blocks, and the rest
// follow at its end a piece at a time, each piece small enough to keep the window answering. Pieces are not
// the writer's changes: they stay out of the undo history and never save the page. A save while pieces are
// still to come writes them with the editor's blocks, as they were read, so no save ever drops part of a page.
// A piece never moves the caret or the selection: what the writer's keys did to them is read first. A command
// about the whole page (select all, the page's start and end) puts the rest in at once before it acts.

/** Pages of up to this many top-level blocks go into the editor at once. */
export const LOAD_AT_ONCE_BLOCKS = 2000;
/** The blocks a longer page's editor is made with: more than a screen holds. */
export const FIRST_PIECE_BLOCKS = 150;
/**
 * The time one piece should take: its conversion, the view's update and the layout of its blocks. Part of that
 * is the same for a piece of any size and grows with the page (the view walks every top-level block on each
 * update), so the next piece is sized in proportion to how the last one kept the budget, at most doubling or
 * halving: a rule that kept any piece under twice the budget let pieces settle at nearly twice it.
 */
const PIECE_BUDGET_MS = 80;
const SMALLEST_PIECE = 100;
const LARGEST_PIECE = 4000;
/**
 * A piece holds at least this share of the blocks already in. Once the part that grows with the page takes the
 * whole budget, smaller pieces only take longer in all: pieces of a fixed size made the loading time grow with the
 * square of the page, while pieces that grow with it keep their count in line with it. The share is small, as
 * each block of a piece costs its own drawing and layout, and a larger piece is a longer pause.
 */
const SHARE_OF_PAGE = 1 / 64;

/** The size of the next piece, after a piece of `size` blocks took `tookMs` with `inEditor` blocks in. */
export function nextPieceSize(size: number, tookMs: number, inEditor: number): number {
  const byTime = Math.floor(size * Math.min(2, Math.max(0.5, PIECE_BUDGET_MS / tookMs)));
  const byPage = Math.ceil(inEditor * SHARE_OF_PAGE);
  return Math.min(LARGEST_PIECE, Math.max(SMALLEST_PIECE, byPage, byTime));
}

// The loaders still putting pieces into an editor, for the commands about the whole page.
const loading = new WeakMap<QuorvelEditor, PieceLoader>();

/** Puts the rest of a page still going into the editor in at once; nothing when it is all in. */
export function finishLoading(editor: QuorvelEditor): void {
  loading.get(editor)?.finish();
}

// The view reads the keys' latest work (typed text, a caret moved by End or an arrow) only when the DOM tells
// it, a moment later. A piece's update drawn before that would put the caret back where the view last saw it.
function readPendingInput(view: EditorView): void {
  (view as unknown as { domObserver: { forceFlush(always: boolean): void } }).domObserver.forceFlush(true);
}

export class PieceLoader {
  /** The blocks the editor is made with; the whole page when it is short. */
  readonly first: PageBlock[] | undefined;
  private readonly rest: PageBlock[];
  private next = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private inPiece = false;
  private edited = false;
  private pieceSize = SMALLEST_PIECE;
  private editor: QuorvelEditor | null = null;
  private onEditedWhileLoading: () => void = () => {};

  constructor(content: PageBlock[] | undefined) {
    const split = content !== undefined && content.length > LOAD_AT_ONCE_BLOCKS;
    this.first = split ? content.slice(0, FIRST_PIECE_BLOCKS) : content;
    this.rest = split ? content.slice(FIRST_PIECE_BLOCKS) : [];
  }

  /** Blocks of the page are still to go into the editor. */
  get loading(): boolean {
    return this.next < this.rest.length;
  }

  /** True while a piece goes in: a change seen then is the page's own, not the writer's. */
  get inLoadingChange(): boolean {
    return this.inPiece;
  }

  /** Notes a change by the writer. */
  noteEdit(): void {
    if (this.loading) this.edited = true;
  }

  /** The page to save: the editor's blocks, then the blocks still to come as they were read. */
  withRest(blocks: PageBlock[]): PageBlock[] {
    return this.loading ? [...blocks, ...this.rest.slice(this.next)] : blocks;
  }

  /**
   * Puts the rest in, a piece per task. `onEditedWhileLoading` runs after the last piece when the writer changed
   * the page meanwhile.
   */
  start(editor: QuorvelEditor, onEditedWhileLoading: () => void): void {
    if (!this.loading || this.timer !== null) return;
    this.editor = editor;
    this.onEditedWhileLoading = onEditedWhileLoading;
    loading.set(editor, this);
    const step = () => {
      this.timer = null;
      this.putSizedPiece(editor);
      if (this.loading) this.timer = setTimeout(step, 0);
      else this.finished();
    };
    this.timer = setTimeout(step, 0);
  }

  /**
   * Puts every block still to come in now, without waiting between the pieces. The pieces keep their sizes: one
   * update of all the rest took far longer than the same blocks in pieces.
   */
  finish(): void {
    const editor = this.editor;
    if (!this.loading || editor === null) return;
    this.stop();
    while (this.loading) if (!this.putSizedPiece(editor)) return;
    this.finished();
  }

  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    if (this.editor !== null) loading.delete(this.editor);
    this.editor = null;
  }

  private finished(): void {
    this.stop();
    if (this.edited) this.onEditedWhileLoading();
  }

  /** Puts the next piece in and sizes the one after it; false when the editor has no view. */
  private putSizedPiece(editor: QuorvelEditor): boolean {
    const view = editor.prosemirrorView;
    if (view === undefined) return false;
    const started = performance.now();
    readPendingInput(view);
    const blocks = this.rest.slice(this.next, this.next + this.pieceSize);
    const nodes = blocks.map((block) =>
      blockToNode(block as EditorPartialBlock, editor.pmSchema, editor.schema.styleSchema),
    );
    const { state } = view;
    // The end of the top-level block group, just inside the document's closing edge.
    const tr = state.tr.insert(state.doc.content.size - 1, nodes).setMeta("addToHistory", false);
    releaseGroupSelection(view);
    this.inPiece = true;
    try {
      view.dispatch(tr);
    } finally {
      this.inPiece = false;
    }
    this.next += blocks.length;
    // The piece is laid out now, inside its own time, so that pieces never add up to one long layout.
    void view.dom.offsetHeight;
    this.pieceSize = nextPieceSize(this.pieceSize, performance.now() - started, FIRST_PIECE_BLOCKS + this.next);
    return true;
  }
}
