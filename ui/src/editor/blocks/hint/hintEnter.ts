import type { EditorState } from "prosemirror-state";

/** What Enter does inside a hint: leave it into a new paragraph, or add a line to it. */
export type HintEnterAction = { kind: "leave"; removeBreak: boolean } | { kind: "lineBreak" };

/** Where the cursor stands inside the hint's text when Enter is pressed. */
export interface HintCursor {
  /** The selection is a cursor, not a range. */
  collapsed: boolean;
  /** The cursor stands at the end of the hint's text. */
  atEnd: boolean;
  /** The hint has no text at all. */
  blank: boolean;
  /** The cursor directly follows a line break. */
  afterBreak: boolean;
}

/**
 * Enter on an empty last line, or in an empty hint, leaves the hint; anywhere else it adds a line. The line
 * break before the cursor is taken back when leaving, so the hint keeps no empty last line.
 */
export function hintEnterAction(cursor: HintCursor): HintEnterAction {
  if (cursor.collapsed && cursor.atEnd && (cursor.blank || cursor.afterBreak)) {
    return { kind: "leave", removeBreak: cursor.afterBreak };
  }
  return { kind: "lineBreak" };
}

const HARD_BREAK = "hardBreak";

/** The cursor facts of a state whose selection starts inside a hint, or null when it does not. */
export function hintCursorOf(state: EditorState): HintCursor | null {
  const { $from, empty } = state.selection;
  const hint = $from.parent;
  if (hint.type.name !== "hint") return null;
  return {
    collapsed: empty,
    atEnd: $from.parentOffset === hint.content.size,
    blank: hint.content.size === 0,
    afterBreak: $from.nodeBefore?.type.name === HARD_BREAK,
  };
}

/**
 * The line of the cursor (counted in line breaks from the start of the hint) when it stands on an empty line
 * of a hint: the native caret is not drawn there, so the view draws its own. Null everywhere else.
 */
export function hintEmptyLine(state: EditorState): number | null {
  const { $from, empty } = state.selection;
  const hint = $from.parent;
  if (!empty || hint.type.name !== "hint") return null;
  const onEmptyLine =
    hint.content.size === 0 ||
    ($from.nodeBefore?.type.name === HARD_BREAK &&
      ($from.nodeAfter === null || $from.nodeAfter.type.name === HARD_BREAK));
  if (!onEmptyLine) return null;
  let breaks = 0;
  hint.forEach((child, offset) => {
    if (offset < $from.parentOffset && child.type.name === HARD_BREAK) breaks++;
  });
  return breaks;
}
