import { createExtension } from "@blocknote/core";
import type { Node as PMNode } from "prosemirror-model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";
import type { HighlighterGeneric } from "shiki/core";
import { byDistanceToView, whenIdle } from "../nearView";
import {
  changedCodeBlocks,
  codeBlockIdAt,
  drawnCodeBlocks,
  forEachCodeBlock,
  withoutDecorationsOf,
} from "./codeLineNumbers";

// The token colours of code blocks, as decorations. A keystroke re-highlights only the code blocks whose text or
// language it changed; the decorations of every other block are mapped through the change, so typing elsewhere
// on a page costs no walk of the page and no new decoration set for its code.

type Highlighter = HighlighterGeneric<any, any>;

// Languages drawn as plain text, without asking the highlighter.
const PLAIN_TEXT: ReadonlySet<string> = new Set(["text", "none", "plaintext", "txt"]);

// Set on the transaction that marks every code block for highlighting again once a highlighter or a grammar
// has loaded. They are then highlighted a few per task, nearest to the view first, each batch in a transaction
// that names their positions: a page of many code blocks would otherwise hold the window for all of them at once.
// Only the blocks in the window go at once; the others wait for idle moments, so that a page opening draws
// what is on screen, drawings included, before the code below it.
const REFRESH = "refresh";
const BLOCKS_PER_TASK = 4;

type HighlightMeta = typeof REFRESH | { highlight: readonly number[] };

interface HighlightState {
  decos: DecorationSet;
  /** Loads started while highlighting; once they settle, every code block is highlighted again. */
  waiting: readonly Promise<unknown>[];
  /** The positions of the code blocks waiting to be highlighted again. */
  stale: readonly number[];
}

export const codeHighlightingKey = new PluginKey<HighlightState>("code-highlighting");

/** The style of a token as the highlighter gives it: a CSS text or a map of properties. */
function tokenStyle(style: string | Record<string, string>): string {
  if (typeof style === "string") return style;
  return Object.entries(style)
    .map(([property, value]) => `${property}:${value}`)
    .join(";");
}

/**
 * Highlights code blocks with one highlighter, loaded on first use, and loads each language's grammar when
 * a block first asks for it. A language without a grammar is drawn as plain text from then on.
 */
class CodeHighlighter {
  private highlighter: Highlighter | null = null;
  private unavailable = false;
  private loading: Promise<void> | null = null;
  private readonly failed = new Set<string>();

  constructor(private readonly create: () => Promise<Highlighter>) {}

  /** The decorations of the code block `node` at `pos`, or a promise of a load that must finish first. */
  decorations(node: PMNode, pos: number): Decoration[] | Promise<unknown> {
    const language = node.attrs.language as string | undefined;
    if (!language || PLAIN_TEXT.has(language) || this.failed.has(language) || this.unavailable) return [];
    const highlighter = this.highlighter;
    if (highlighter === null) {
      this.loading ??= this.create().then(
        (loaded) => {
          this.highlighter = loaded;
        },
        () => {
          this.unavailable = true;
        },
      );
      return this.loading;
    }
    if (!highlighter.getLoadedLanguages().includes(language)) {
      return highlighter.loadLanguage(language).catch(() => {
        this.failed.add(language);
      });
    }
    return tokenDecorations(highlighter, node, pos, language);
  }
}

function tokenDecorations(highlighter: Highlighter, node: PMNode, pos: number, language: string): Decoration[] {
  const { tokens, fg, bg, rootStyle } = highlighter.codeToTokens(node.textContent, {
    lang: language,
    theme: highlighter.getLoadedThemes()[0],
  });
  const decorations: Decoration[] = [];
  const style = rootStyle || (fg && bg ? `--prosemirror-highlight:${fg};--prosemirror-highlight-bg:${bg}` : "");
  if (style) decorations.push(Decoration.node(pos, pos + node.nodeSize, { style }));
  let from = pos + 1;
  for (const line of tokens) {
    for (const token of line) {
      const to = from + token.content.length;
      decorations.push(
        Decoration.inline(from, to, { style: tokenStyle(token.htmlStyle ?? `color: ${token.color}`), class: "shiki" }),
      );
      from = to;
    }
    from += 1; // the line break
  }
  return decorations;
}

/** The code block's decorations; none while its highlighter or grammar loads, whose load joins `waiting`. */
function blockDecorations(
  highlighter: CodeHighlighter,
  node: PMNode,
  pos: number,
  waiting: Promise<unknown>[],
): Decoration[] {
  const found = highlighter.decorations(node, pos);
  if (Array.isArray(found)) return found;
  if (!waiting.includes(found)) waiting.push(found);
  return [];
}

/** Every code block of the document, highlighted afresh. */
function highlightAll(doc: PMNode, highlighter: CodeHighlighter): HighlightState {
  const decorations: Decoration[] = [];
  const waiting: Promise<unknown>[] = [];
  forEachCodeBlock(doc, (node, pos) => {
    decorations.push(...blockDecorations(highlighter, node, pos, waiting));
  });
  return { decos: DecorationSet.create(doc, decorations), waiting, stale: [] };
}

function codeBlockPositions(doc: PMNode): number[] {
  const positions: number[] = [];
  forEachCodeBlock(doc, (_node, pos) => positions.push(pos));
  return positions;
}

/** The state with the given code blocks of `doc` highlighted afresh and no longer stale. */
function highlightBlocks(
  state: HighlightState,
  doc: PMNode,
  blocks: readonly { node: PMNode; pos: number }[],
  highlighter: CodeHighlighter,
): HighlightState {
  let decos = state.decos;
  const waiting = [...state.waiting];
  for (const { node, pos } of blocks) {
    decos = withoutDecorationsOf(decos, node, pos).add(doc, blockDecorations(highlighter, node, pos, waiting));
  }
  const done = new Set(blocks.map((block) => block.pos));
  return { decos, waiting, stale: state.stale.filter((pos) => !done.has(pos)) };
}

/**
 * The state with the given code blocks waiting to be highlighted, their old colours taken off. A change that brings
 * more code blocks than one batch (a long paste, a long page going in a piece at a time) has them highlighted a
 * batch per task, those in the window first: highlighting them all in the change held the window.
 */
function withStale(state: HighlightState, blocks: readonly { node: PMNode; pos: number }[]): HighlightState {
  let decos = state.decos;
  for (const { node, pos } of blocks) decos = withoutDecorationsOf(decos, node, pos);
  const known = new Set(state.stale);
  return { ...state, decos, stale: [...state.stale, ...blocks.map(({ pos }) => pos).filter((pos) => !known.has(pos))] };
}

function nextState(tr: Transaction, current: HighlightState, highlighter: CodeHighlighter): HighlightState {
  let state = current;
  if (tr.docChanged) {
    const changed = changedCodeBlocks(tr);
    if (changed === null) return highlightAll(tr.doc, highlighter);
    const stale: number[] = [];
    for (const pos of current.stale) {
      const mapped = tr.mapping.mapResult(pos, 1);
      if (!mapped.deleted) stale.push(mapped.pos);
    }
    const mapped = { ...current, decos: current.decos.map(tr.mapping, tr.doc), stale };
    state =
      changed.length > BLOCKS_PER_TASK
        ? withStale(mapped, changed)
        : highlightBlocks(mapped, tr.doc, changed, highlighter);
  }
  const meta = tr.getMeta(codeHighlightingKey) as HighlightMeta | undefined;
  if (meta === REFRESH) return { ...state, stale: codeBlockPositions(tr.doc) };
  if (meta === undefined) return state;
  const blocks = meta.highlight.flatMap((pos) => {
    const node = tr.doc.nodeAt(pos);
    return node?.type.name === "codeBlock" ? [{ node, pos }] : [];
  });
  return highlightBlocks(state, tr.doc, blocks, highlighter);
}

/**
 * Dispatches the refresh once every load the state waits for has settled, and then highlights the stale code
 * blocks a batch per task: those in the window first, the others nearest to the view first when it is idle.
 */
function refreshWhenLoaded(view: EditorView) {
  const seen = new WeakSet<Promise<unknown>>();
  let pending = 0;
  let batchTimer: ReturnType<typeof setTimeout> | null = null;
  let waitingForIdle = false;
  const highlightNextBatch = (idle: boolean) => {
    batchTimer = null;
    waitingForIdle = false;
    if (view.isDestroyed) return;
    const stale = codeHighlightingKey.getState(view.state)?.stale ?? [];
    if (stale.length === 0) return;
    const drawn = drawnCodeBlocks(view);
    const ranked = byDistanceToView(stale, (pos) => {
      const id = codeBlockIdAt(view.state.doc, pos);
      return id === undefined ? undefined : drawn.get(id);
    });
    const batch = (idle ? ranked : ranked.filter(({ distance }) => distance === 0))
      .slice(0, BLOCKS_PER_TASK)
      .map(({ item }) => item);
    if (batch.length === 0) {
      waitingForIdle = true;
      whenIdle(() => highlightNextBatch(true));
      return;
    }
    view.dispatch(view.state.tr.setMeta(codeHighlightingKey, { highlight: batch }));
  };
  const watch = (state: EditorState) => {
    if (batchTimer === null && !waitingForIdle && (codeHighlightingKey.getState(state)?.stale.length ?? 0) > 0) {
      batchTimer = setTimeout(() => highlightNextBatch(false), 0);
    }
    for (const promise of codeHighlightingKey.getState(state)?.waiting ?? []) {
      if (seen.has(promise)) continue;
      seen.add(promise);
      pending += 1;
      // Every load answers without failing: a grammar or highlighter that fails is remembered as missing.
      void promise.then(() => {
        pending -= 1;
        if (pending === 0 && !view.isDestroyed) view.dispatch(view.state.tr.setMeta(codeHighlightingKey, REFRESH));
      });
    }
  };
  watch(view.state);
  return {
    update: (updated: EditorView) => watch(updated.state),
    destroy: () => {
      if (batchTimer !== null) clearTimeout(batchTimer);
    },
  };
}

/** The editor extension that highlights code blocks with the highlighter `createHighlighter` answers. */
export function codeHighlighting(createHighlighter: () => Promise<Highlighter>) {
  const highlighter = new CodeHighlighter(createHighlighter);
  return createExtension({
    key: "code-highlighting",
    prosemirrorPlugins: [
      new Plugin<HighlightState>({
        key: codeHighlightingKey,
        state: {
          init: (_config, state) => highlightAll(state.doc, highlighter),
          apply: (tr, current) => nextState(tr, current, highlighter),
        },
        props: {
          decorations: (state: EditorState) => codeHighlightingKey.getState(state)?.decos ?? DecorationSet.empty,
        },
        view: refreshWhenLoaded,
      }),
    ],
  });
}
