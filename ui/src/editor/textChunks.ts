// Long plain text cut into chunks that the editor package's line-by-line Markdown reading reads alike one by one
// and whole. A cut falls only before a line that starts a block of its own whatever came before: a line after
// a blank line that begins with neither white space nor a list marker, outside fenced code. Such a line ends
// any paragraph, list item, quote or table before it.

/** Chunks hold at least this many lines, up to the next place where a cut may fall. */
export const CHUNK_LINES = 1000;

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const LIST_MARKER = /^([-*+]|\d+[.)])(\s|$)/;

function closesFence(line: string, fence: string): boolean {
  const trimmed = line.replace(/^ {0,3}/, "");
  let run = 0;
  while (trimmed[run] === fence[0]) run++;
  return run >= fence.length && trimmed.slice(run).trim() === "";
}

/** The text's lines in chunks of about `size` lines, joined again by "\n"; one chunk when no cut may fall. */
export function plainTextChunks(text: string, size = CHUNK_LINES): string[] {
  const lines = text.split("\n");
  const chunks: string[] = [];
  let start = 0;
  let fence: string | null = null;
  let afterBlank = false;
  for (let index = 0; index < lines.length; index++) {
    const line = lines[index];
    if (fence !== null) {
      if (closesFence(line, fence)) fence = null;
      afterBlank = false;
      continue;
    }
    const blank = line.trim() === "";
    const startsBlock = afterBlank && !blank && !/^\s/.test(line) && !LIST_MARKER.test(line);
    if (startsBlock && index - start >= size) {
      chunks.push(lines.slice(start, index).join("\n"));
      start = index;
    }
    const opening = FENCE_OPEN.exec(line);
    if (opening) fence = opening[1];
    afterBlank = blank;
  }
  chunks.push(lines.slice(start).join("\n"));
  return chunks;
}
