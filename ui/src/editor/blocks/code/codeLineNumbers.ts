import { createExtension, type BlockNoteEditor } from "@blocknote/core";
import type { Node as PMNode } from "prosemirror-model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";
import { AttrStep } from "prosemirror-transform";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";

// Which code blocks of a page show line numbers lives in the editor state, so the class that makes room for
// the gutter follows every change of the document. The same decorations keep the browser's spell checker out of
// code, whatever the page's spellcheck setting.

interface LineNumbersState {
  ids: ReadonlySet<string>;
  decos: DecorationSet;
  /** Counts the changes that may have moved, reshaped or relabelled a code block, for the overlay to redraw. */
  layout: number;
}

export const lineNumbersKey = new PluginKey<LineNumbersState>("code-line-numbers");

type AnyEditor = BlockNoteEditor<any, any, any>;

/** The block id of a code-block node: that of its block container, or its own when the container has none. */
function codeBlockId(node: PMNode, parent: PMNode | null): string {
  return (parent?.attrs.id as string | undefined) ?? (node.attrs.id as string);
}

/** Calls `visit` for every code block of the document with its position and block id. */
export function forEachCodeBlock(doc: PMNode, visit: (node: PMNode, pos: number, id: string) => void): void {
  doc.descendants((node, pos, parent) => {
    if (node.type.name === "codeBlock") {
      visit(node, pos, codeBlockId(node, parent));
      return false;
    }
    // Block content holds only inline nodes, in which no code block can stand.
    return !node.type.isInGroup("blockContent");
  });
}

/**
 * Calls `visit` for every code block of the state's document, in the order of the document, from the decorations
 * that mark each one: on a long page a walk of the whole document at every redraw of the overlay cost time in
 * proportion to the page, and while a long paste went in a piece at a time, time that grew with its square.
 */
export function forEachMarkedCodeBlock(
  state: EditorState,
  visit: (node: PMNode, pos: number, id: string) => void,
): void {
  const decos = lineNumbersKey.getState(state)?.decos;
  if (decos === undefined) {
    forEachCodeBlock(state.doc, visit);
    return;
  }
  for (const { from } of decos.find().sort((a, b) => a.from - b.from)) {
    const node = state.doc.nodeAt(from);
    if (node?.type.name === "codeBlock") visit(node, from, codeBlockId(node, state.doc.resolve(from).parent));
  }
}

/** The block id of the code-block node at `pos`. */
export function codeBlockIdAt(doc: PMNode, pos: number): string | undefined {
  const node = doc.nodeAt(pos);
  return node?.type.name === "codeBlock" ? codeBlockId(node, doc.resolve(pos).parent) : undefined;
}

/**
 * The element of each drawn code block's container, by block id, from one search of the page. A block of a long
 * page that is not drawn has none. Finding each block's element from its position walked the page's blocks once
 * per code block, and took longer with every block the page had.
 */
export function drawnCodeBlocks(view: EditorView): Map<string, HTMLElement> {
  const found = new Map<string, HTMLElement>();
  for (const content of view.dom.querySelectorAll<HTMLElement>('[data-content-type="codeBlock"]')) {
    const container = content.closest<HTMLElement>(".bn-block-outer");
    const id = container?.dataset.id;
    if (container && id !== undefined) found.set(id, container);
  }
  return found;
}

// Steps that change no range and no block: code blocks hold no marks, and a mark changes a block's height at most.
const MARK_STEPS: ReadonlySet<string> = new Set(["addMark", "removeMark", "addNodeMark", "removeNodeMark", "docAttr"]);

/**
 * The code blocks of the transaction's document that one of its steps changed or added, with their positions
 * and a code block whose container (its id) changed; null when a step of an unknown kind changed no range,
 * which may have changed any block. A code block a step removed is not among them: what stood on it goes with it.
 */
export function changedCodeBlocks(tr: Transaction): { node: PMNode; pos: number }[] | null {
  const found = new Map<number, PMNode>();
  const visit = (node: PMNode, pos: number) => {
    if (node.type.name === "codeBlock") {
      found.set(pos, node);
      return false;
    }
    if (node.firstChild?.type.name === "codeBlock") found.set(pos + 1, node.firstChild);
    return !node.type.isInGroup("blockContent");
  };
  for (let index = 0; index < tr.steps.length; index++) {
    const step = tr.steps[index];
    const after = tr.mapping.slice(index + 1);
    let ranges = 0;
    step.getMap().forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      ranges += 1;
      const from = after.map(newStart, -1);
      tr.doc.nodesBetween(from, Math.max(from, after.map(newEnd, 1)), visit);
    });
    if (ranges > 0) continue;
    if (step instanceof AttrStep) {
      const pos = after.mapResult(step.pos, 1);
      const node = pos.deleted ? null : tr.doc.nodeAt(pos.pos);
      if (node !== null) visit(node, pos.pos);
    } else if (!MARK_STEPS.has(step.toJSON().stepType)) {
      return null;
    }
  }
  return [...found].map(([pos, node]) => ({ node, pos }));
}

function withinTextblock(doc: PMNode, from: number, to: number): boolean {
  const $from = doc.resolve(from);
  return $from.parent.isTextblock && $from.parent.type.name !== "codeBlock" && to <= $from.end();
}

/**
 * Whether every step of the transaction only edited the text of one block other than a code block. Such a
 * change leaves every code block as it was and where it was, unless the edited block grew or shrank, which
 * changes the height of the whole page.
 */
function editsTextOnly(tr: Transaction): boolean {
  return tr.steps.every((step, index) => {
    let ranges = 0;
    let inside = true;
    step.getMap().forEach((oldStart, oldEnd, newStart, newEnd) => {
      ranges += 1;
      inside &&=
        withinTextblock(tr.docs[index], oldStart, oldEnd) &&
        withinTextblock(tr.docs[index + 1] ?? tr.doc, newStart, newEnd);
    });
    return ranges > 0 ? inside : MARK_STEPS.has(step.toJSON().stepType);
  });
}

/** The decorations without those that lie within the code block `node` at `pos`. */
export function withoutDecorationsOf(decos: DecorationSet, node: PMNode, pos: number): DecorationSet {
  const end = pos + node.nodeSize;
  return decos.remove(decos.find(pos, end).filter((deco) => deco.from >= pos && deco.to <= end));
}

function codeBlockDecoration(node: PMNode, pos: number, id: string, ids: ReadonlySet<string>): Decoration {
  const attrs: Record<string, string> = ids.has(id)
    ? { spellcheck: "false", class: "lv-linenums" }
    : { spellcheck: "false" };
  return Decoration.node(pos, pos + node.nodeSize, attrs);
}

function buildDecorations(doc: PMNode, ids: ReadonlySet<string>): DecorationSet {
  const decorations: Decoration[] = [];
  forEachCodeBlock(doc, (node, pos, id) => {
    decorations.push(codeBlockDecoration(node, pos, id, ids));
  });
  return DecorationSet.create(doc, decorations);
}

/**
 * The decorations mapped through the transaction, those of the code blocks it changed or added made anew: a walk
 * of the whole page for each piece of a long insertion that held a code block took time that grew with the page.
 */
function updateDecorations(
  tr: Transaction,
  decos: DecorationSet,
  changed: readonly { node: PMNode; pos: number }[],
  ids: ReadonlySet<string>,
): DecorationSet {
  let updated = decos.map(tr.mapping, tr.doc);
  for (const { node, pos } of changed) {
    const id = codeBlockId(node, tr.doc.resolve(pos).parent);
    updated = withoutDecorationsOf(updated, node, pos).add(tr.doc, [codeBlockDecoration(node, pos, id, ids)]);
  }
  return updated;
}

/** The editor extension that holds the line-number set, starting with the ids stored for the page. */
export function codeLineNumbers(initialIds: readonly string[]) {
  return createExtension({
    key: "code-line-numbers",
    prosemirrorPlugins: [
      new Plugin<LineNumbersState>({
        key: lineNumbersKey,
        state: {
          init: (_config, state) => {
            const ids = new Set(initialIds);
            return { ids, decos: buildDecorations(state.doc, ids), layout: 0 };
          },
          apply: (tr, current) => {
            const meta: unknown = tr.getMeta(lineNumbersKey);
            if (meta instanceof Set)
              return {
                ids: meta as Set<string>,
                decos: buildDecorations(tr.doc, meta as Set<string>),
                layout: current.layout + 1,
              };
            if (!tr.docChanged) return current;
            // A change moves the decorations without a walk of the whole page.
            const changed = changedCodeBlocks(tr);
            return {
              ids: current.ids,
              decos:
                changed === null
                  ? buildDecorations(tr.doc, current.ids)
                  : updateDecorations(tr, current.decos, changed, current.ids),
              layout: editsTextOnly(tr) ? current.layout : current.layout + 1,
            };
          },
        },
        props: {
          decorations: (state: EditorState) => lineNumbersKey.getState(state)?.decos ?? DecorationSet.empty,
        },
      }),
    ],
  });
}

/** The editor's view, or null while it has none (not mounted yet, or a headless editor). */
export function viewOf(editor: AnyEditor): EditorView | null {
  // The package hands out a view before mounting that throws on every use, so mounting is asked first.
  return editor.domElement ? editor.prosemirrorView : null;
}

/** The ids of the code blocks that show line numbers; empty when the editor has no view. */
export function lineNumberIds(editor: AnyEditor): ReadonlySet<string> {
  const view = viewOf(editor);
  return (view && lineNumbersKey.getState(view.state)?.ids) ?? new Set();
}

/**
 * A number that changes with every change of the document that may have moved, reshaped or relabelled a code
 * block, other than a change of the page's height; -1 without a view.
 */
export function codeLayoutVersion(editor: AnyEditor): number {
  const view = viewOf(editor);
  return (view && lineNumbersKey.getState(view.state)?.layout) ?? -1;
}

/** Switches line numbers of one block on or off; answers the new list of ids (empty without a view). */
export function toggleLineNumbers(editor: AnyEditor, blockId: string): string[] {
  const view = viewOf(editor);
  if (view === null) return [];
  const next = new Set(lineNumbersKey.getState(view.state)?.ids ?? []);
  if (!next.delete(blockId)) next.add(blockId);
  view.dispatch(view.state.tr.setMeta(lineNumbersKey, next));
  return [...next];
}

/** One line of a code block as measured on screen: the top of its first character and of its end. */
export interface MeasuredLine {
  top: number;
  endTop: number;
}

/**
 * Places every line of a code block from the lines that could be measured. Empty lines have no character to
 * measure: they are put one step above the next measured line, or one step below the end of the nearest
 * measured line above (so a line after a wrapped one sits under its last row). In a block of empty lines only,
 * `directTop` is asked for the first line it can place and the lines after it step down from that one: the
 * engine answers the start of any later empty line with the row above it. A line that cannot be placed is
 * left out.
 */
export function placeCodeLines(
  measured: readonly (MeasuredLine | null)[],
  lineHeight: number,
  firstHeight: number | null,
  directTop: (index: number) => number | null,
): { top: number; bottom: number }[] {
  const step = lineHeight > 0 ? lineHeight : (firstHeight ?? 0);
  const height = firstHeight ?? step;
  const placed: { top: number; bottom: number }[] = [];
  // The first line placed by asking directly, for the empty lines after it.
  let asked: { index: number; top: number } | null = null;
  for (let i = 0; i < measured.length; i++) {
    let top: number | null = measured[i]?.top ?? null;
    if (top === null) {
      const below = measured.findIndex((line, index) => index > i && line !== null);
      if (below >= 0) {
        top = measured[below]!.top - (below - i) * step;
      } else {
        let above = i - 1;
        while (above >= 0 && measured[above] === null) above--;
        if (above >= 0) top = measured[above]!.endTop + (i - above) * step;
        else if (asked !== null) top = asked.top + (i - asked.index) * step;
        else {
          top = directTop(i);
          if (top !== null) asked = { index: i, top };
        }
      }
    }
    if (top !== null) placed.push({ top, bottom: top + height });
  }
  return placed;
}

function topAt(view: EditorView, pos: number, side: 1 | -1): number | null {
  try {
    return view.coordsAtPos(pos, side).top;
  } catch {
    return null;
  }
}

/** The screen rows of the lines of one code block: {top, bottom} per line, from its first character. */
export function measureCodeLines(editor: AnyEditor, blockId: string): { top: number; bottom: number }[] {
  const view = viewOf(editor);
  if (view === null) return [];
  let found: { node: PMNode; pos: number } | null = null;
  forEachCodeBlock(view.state.doc, (node, pos, id) => {
    if (found === null && id === blockId) found = { node, pos };
  });
  if (found === null) return [];
  const { node, pos } = found as { node: PMNode; pos: number };
  return measureLinesAt(view, node, pos);
}

/** The screen rows of the lines of the code-block node at `pos`, as `measureCodeLines` answers them. */
export function measureLinesAt(view: EditorView, node: PMNode, pos: number): { top: number; bottom: number }[] {
  const element = view.nodeDOM(pos);
  const box = element instanceof HTMLElement ? (element.querySelector("pre") ?? element) : null;
  // Inside the zoomed root the engine gives the boxes of ranges and elements in the root's own pixels, the
  // pixels the line height is written in.
  const lineHeight = box ? parseFloat(getComputedStyle(box).lineHeight) : NaN;

  const lines = node.textContent.split("\n");
  const starts: number[] = [];
  let offset = pos + 1;
  for (const line of lines) {
    starts.push(offset);
    offset += line.length + 1;
  }
  let firstHeight: number | null = null;
  const measured = lines.map((line, index): MeasuredLine | null => {
    if (line === "") return null;
    const start = starts[index];
    let rect: { top: number; bottom: number };
    try {
      // The box of the first character itself, asked from its far side. Asked from the line's start, the engine
      // may answer with the box of the line break before it: the row above.
      rect = view.coordsAtPos(start + 1, -1);
    } catch {
      return null;
    }
    firstHeight ??= rect.bottom - rect.top;
    return { top: rect.top, endTop: topAt(view, start + line.length, -1) ?? rect.top };
  });
  return placeCodeLines(measured, Number.isFinite(lineHeight) ? lineHeight : 0, firstHeight, (index) =>
    topAt(view, starts[index], 1),
  );
}
