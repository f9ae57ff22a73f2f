// A long Markdown text cut into pieces that read alone as they read within the whole. Each piece's tokens,
// tree and blocks are let go once its blocks are handed on (an import keeps them in their saved form), so a
// document of many megabytes is never held as one tree nor as all its blocks at once. A piece ends before a
// heading line at the left margin that follows a blank line, outside fenced code, HTML comments, raw HTML
// blocks, collapsible sections and hint regions: nothing of the text is open there.

/** Texts up to this length are read whole; longer ones in pieces of at least this length. */
export const PIECE_LENGTH = 100_000;

// `pieceLength` other than PIECE_LENGTH lets a short text show the cuts of a long one.

const FENCE = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const HEADING = /^#{1,6}(?:[ \t]|$)/;
// HTML blocks that run past blank lines, each until a line holding its end.
const RAW_HTML = /^ {0,3}<(?:pre|script|style|textarea)(?:[\s>]|$)/i;
const RAW_HTML_END = /<\/(?:pre|script|style|textarea)>/i;
const COMMENT = /^ {0,3}<!--/;
const COMMENT_END = /-->/;
const DETAILS = /^ {0,3}<details\b/i;
const DETAILS_END = /<\/details\s*>/gi;
// A hint region is found in the tree of the piece that holds it, so no piece ends between its tags.
const HINT_TAG = /\{%\s*(hint|endhint)\b[^%]*%\}/g;

export function markdownPieces(text: string, pieceLength = PIECE_LENGTH): string[] {
  if (text.length <= pieceLength) return [text];
  const pieces: string[] = [];
  let pieceStart = 0;
  let fence: { character: string; length: number } | null = null;
  let htmlEnd: RegExp | null = null;
  let details = 0;
  let inHint = false;
  let afterBlank = true;
  let lineStart = 0;
  while (lineStart < text.length) {
    const newline = text.indexOf("\n", lineStart);
    const lineEnd = newline === -1 ? text.length : newline;
    const line = text.slice(lineStart, lineEnd);
    if (fence !== null) {
      const closing = FENCE.exec(line);
      if (closing && closing[1][0] === fence.character && closing[1].length >= fence.length && closing[2].trim() === "")
        fence = null;
    } else if (htmlEnd !== null) {
      if (htmlEnd.test(line)) htmlEnd = null;
    } else {
      if (details === 0 && !inHint && afterBlank && lineStart - pieceStart >= pieceLength && HEADING.test(line)) {
        pieces.push(text.slice(pieceStart, lineStart));
        pieceStart = lineStart;
      }
      // The first closing tag ends a region, as in the tree.
      if (line.includes("{%")) for (const tag of line.matchAll(HINT_TAG)) inHint = tag[1] === "hint";
      const opening = FENCE.exec(line);
      // A backtick fence's info string holds no backtick; such a line is inline code.
      if (opening && !(opening[1][0] === "`" && opening[2].includes("`")))
        fence = { character: opening[1][0], length: opening[1].length };
      else if (RAW_HTML.test(line)) htmlEnd = RAW_HTML_END.test(line) ? null : RAW_HTML_END;
      else if (COMMENT.test(line))
        htmlEnd = COMMENT_END.test(line.slice(line.indexOf("<!--") + 4)) ? null : COMMENT_END;
      else {
        if (DETAILS.test(line)) details += 1;
        if (DETAILS.test(line) || /^ {0,3}<\/details/i.test(line))
          details = Math.max(0, details - (line.match(DETAILS_END)?.length ?? 0));
      }
    }
    afterBlank = line.trim() === "";
    if (newline === -1) break;
    lineStart = newline + 1;
  }
  pieces.push(text.slice(pieceStart));
  return pieces;
}
