import { createExtension } from "@blocknote/core";
import type { Node as ProseMirrorNode } from "prosemirror-model";
import { type EditorState, Plugin, PluginKey, type Transaction } from "prosemirror-state";
import { Decoration, DecorationSet, type EditorView, type NodeView, type NodeViewConstructor } from "prosemirror-view";
import { firstEndingBelow } from "./blockPlace";

// A very long page is not drawn whole. Building the views of tens of thousands of blocks and laying them out took
// the web view many seconds, and each block added to such a page cost time in proportion to the page. Its
// top-level blocks far from the view stand in as empty boxes of about their height, with nothing of them built;
// the blocks in and near the view and those of the selection are drawn, and a block once drawn stays drawn. The
// document itself is whole: saving, copying, search and undo never see the stand-ins.

/** Pages of up to this many top-level blocks are drawn whole. */
const DRAWN_WHOLE_BLOCKS = 2000;
/** How far above and below the visible part of the scrolling column blocks are drawn, in its heights. */
const NEAR_SCREENS = 1;
/** The class of a stand-in's element. */
const STAND_IN_CLASS = "far-block";

// A stand-in's height, from the block's content: near enough to keep the scroll bar true, as blocks are drawn
// before they come into view.
const LINE_PX = 24;
const CODE_LINE_PX = 20;
const CODE_FRAME_PX = 56;
const CHARACTERS_PER_LINE = 90;
const TABLE_ROW_PX = 37;
const PICTURE_PX = 320;
const BLOCK_GAP_PX = 3;

function standInHeight(block: ProseMirrorNode): number {
  const content = block.firstChild;
  const text = content?.textContent ?? "";
  let height: number;
  switch (content?.type.name) {
    case "codeBlock":
      height = text.split("\n").length * CODE_LINE_PX + CODE_FRAME_PX;
      break;
    case "table":
      height = content.childCount * TABLE_ROW_PX;
      break;
    case "image":
    case "video":
    case "diagram":
    case "chart":
      height = PICTURE_PX;
      break;
    default:
      height = Math.max(1, Math.ceil(text.length / CHARACTERS_PER_LINE)) * LINE_PX;
  }
  height += BLOCK_GAP_PX;
  const children = block.childCount > 1 ? block.lastChild : null;
  children?.forEach((child) => {
    height += standInHeight(child);
  });
  return height;
}

interface Near {
  /** The page is long: blocks not drawn stand in. */
  long: boolean;
  /** Marks the top-level blocks to be drawn. */
  decorations: DecorationSet;
}

const nearKey = new PluginKey<Near>("far-blocks");
const DRAW = { farBlocks: "draw" };

function isLong(doc: ProseMirrorNode): boolean {
  return (doc.firstChild?.childCount ?? 0) > DRAWN_WHOLE_BLOCKS;
}

function drawMark(node: ProseMirrorNode, pos: number): Decoration {
  return Decoration.node(pos, pos + node.nodeSize, {}, DRAW);
}

/** The marks of the top-level blocks between `from` and `to`. */
function marksBetween(state: EditorState, from: number, to: number): Decoration[] {
  const marks: Decoration[] = [];
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.type.name !== "blockContainer") return true;
    marks.push(drawMark(node, pos));
    return false;
  });
  return marks;
}

/** The decorations with the top-level blocks of the selection's ends marked too. */
function withSelectionDrawn(decorations: DecorationSet, state: EditorState): DecorationSet {
  const missing: Decoration[] = [];
  const { $from, $to } = state.selection;
  for (const $end of [$from, $to]) {
    if ($end.depth < 2) continue;
    const start = $end.before(2);
    const marked = decorations.find(start, start + 1).some((decoration) => decoration.from === start);
    if (!marked && !missing.some((mark) => mark.from === start)) missing.push(drawMark($end.node(2), start));
  }
  return missing.length === 0 ? decorations : decorations.add(state.doc, missing);
}

const SHORT: Near = { long: false, decorations: DecorationSet.empty };

function near(tr: Transaction, value: Near, state: EditorState): Near {
  if (!isLong(state.doc)) {
    // A page that has become short has every block drawn once; drawn blocks stay drawn.
    if (!value.long) return SHORT;
    return {
      long: false,
      decorations: DecorationSet.create(state.doc, marksBetween(state, 0, state.doc.content.size)),
    };
  }
  const asked = tr.getMeta(nearKey) as { from: number; to: number } | undefined;
  const decorations =
    asked === undefined
      ? value.decorations.map(tr.mapping, tr.doc)
      : DecorationSet.create(state.doc, marksBetween(state, asked.from, asked.to));
  return { long: true, decorations: withSelectionDrawn(decorations, state) };
}

const isDrawn = (decorations: readonly Decoration[]) => decorations.some((decoration) => decoration.spec === DRAW);

interface StandIn {
  getPos: () => number | undefined;
}

const standIns = new WeakMap<Element, StandIn>();

function standIn(block: ProseMirrorNode, getPos: () => number | undefined): NodeView {
  const dom = document.createElement("div");
  dom.className = STAND_IN_CLASS;
  // The block's id, by which the place a page was left at is found again while its block stands in.
  dom.dataset.id = block.attrs.id;
  dom.style.height = `${standInHeight(block)}px`;
  standIns.set(dom, { getPos });
  return {
    dom,
    update: (next, decorations) => {
      if (next.type !== block.type || isDrawn(decorations)) return false;
      dom.style.height = `${standInHeight(next)}px`;
      if (dom.dataset.id !== next.attrs.id) dom.dataset.id = next.attrs.id;
      return true;
    },
    ignoreMutation: () => true,
  };
}

const withStandInsMade = new WeakSet<NodeViewConstructor>();

/** The block views: a stand-in for a top-level block of a long page that is not to be drawn. */
function withStandIns(drawn: NodeViewConstructor): NodeViewConstructor {
  if (withStandInsMade.has(drawn)) return drawn;
  const views: NodeViewConstructor = (node, view, getPos, decorations, inner) => {
    if (!isDrawn(decorations) && isLong(view.state.doc)) {
      const pos = getPos();
      if (pos !== undefined && view.state.doc.resolve(pos).depth === 1) return standIn(node, getPos);
    }
    return drawn(node, view, getPos, decorations, inner);
  };
  withStandInsMade.add(views);
  return views;
}

// The package gives its block views to the view directly, and those win over any a plugin offers; giving the
// view new ones would rebuild every block already drawn. The view takes its block views from these objects
// each time it makes one, so the stand-ins go in there, for the blocks made from now on.
function installStandIns(view: EditorView): void {
  const own = view as unknown as { nodeViews: Record<string, NodeViewConstructor> };
  const given = view.props.nodeViews as Record<string, NodeViewConstructor> | undefined;
  const drawn = own.nodeViews.blockContainer;
  if (drawn === undefined || given?.blockContainer !== drawn) return;
  const views = withStandIns(drawn);
  own.nodeViews.blockContainer = views;
  given.blockContainer = views;
}

function scrollingColumn(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at !== null; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return null;
}

/** Draws the stand-ins that have come near the view, keeping the block at the top of the view where it was. */
function drawNear(view: EditorView, column: HTMLElement): void {
  const group = view.dom.firstElementChild;
  if (group === null || !isLong(view.state.doc)) return;
  const box = column.getBoundingClientRect();
  const margin = box.height * NEAR_SCREENS;
  const elements = group.children;
  let from = Number.POSITIVE_INFINITY;
  let to = Number.NEGATIVE_INFINITY;
  // The block at the top of the view: a stand-in is found again by its position once it is drawn.
  let anchor: { element: Element; pos: number | undefined; top: number } | null = null;
  for (let index = firstEndingBelow(elements, box.top - margin); index < elements.length; index++) {
    const element = elements[index];
    const { top, bottom } = element.getBoundingClientRect();
    if (top > box.bottom + margin) break;
    const pos = standIns.get(element)?.getPos();
    if (anchor === null && bottom > box.top) anchor = { element, pos, top };
    if (pos === undefined) continue;
    from = Math.min(from, pos);
    to = Math.max(to, pos + (view.state.doc.nodeAt(pos)?.nodeSize ?? 0));
  }
  if (from >= to) return;
  view.dispatch(view.state.tr.setMeta(nearKey, { from, to }).setMeta("addToHistory", false));
  if (anchor === null) return;
  const moved = anchor.pos === undefined ? anchor.element : view.nodeDOM(anchor.pos);
  if (moved instanceof Element) column.scrollTop += moved.getBoundingClientRect().top - anchor.top;
}

class NearDrawer {
  private column: HTMLElement | null = null;
  private frame: number | null = null;
  private readonly onScroll = () => this.ask();

  constructor(private readonly view: EditorView) {
    installStandIns(view);
  }

  /** Looks for stand-ins near the view after the next layout. */
  ask(): void {
    if (this.frame !== null || !isLong(this.view.state.doc)) return;
    if (this.column === null) {
      this.column = scrollingColumn(this.view.dom);
      this.column?.addEventListener("scroll", this.onScroll, { passive: true });
    }
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      if (this.column !== null && !this.view.isDestroyed) drawNear(this.view, this.column);
    });
  }

  destroy(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.column?.removeEventListener("scroll", this.onScroll);
  }
}

export const farBlocks = createExtension({
  key: "far-blocks",
  prosemirrorPlugins: [
    new Plugin<Near>({
      key: nearKey,
      state: {
        init: () => SHORT,
        apply: (tr, value, _old, state) => near(tr, value, state),
      },
      props: { decorations: (state) => nearKey.getState(state)?.decorations },
      view: (view) => {
        const drawer = new NearDrawer(view);
        drawer.ask();
        return { update: () => drawer.ask(), destroy: () => drawer.destroy() };
      },
    }),
  ],
});
