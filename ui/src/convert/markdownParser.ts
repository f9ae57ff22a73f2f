// The CommonMark and GFM parser under the Markdown reader: markdown-it, whose rules each take time in
// proportion to what they read, with GFM tables and strikethrough and bare addresses as links. Two block rules
// of our own: footnote definitions stay where they stand, and what lies deeper than the parser's nesting bound
// is kept as text to be read on its own, where the parser alone would drop it.
import MarkdownIt, { type Env, type StateBlock, type Token } from "markdown-it";
import { addressFinder } from "./addressFinder";

/** Open tokens deeper than this end a container's reading: the rest of it becomes one `deep_text` token. */
const NESTING = 100;
// The parser stops reading at NESTING; a list item opens two levels at once, so the rest is taken before.
const DEEPEST = NESTING - 2;

/** `[^label]:` at a line's start, and where the label ends; -1 when the line holds no footnote definition. */
function footnoteLabelEnd(state: StateBlock, line: number): number {
  const start = state.bMarks[line] + state.tShift[line];
  const max = state.eMarks[line];
  if (state.sCount[line] - state.blkIndent >= 4 || start + 4 > max) return -1;
  if (state.src[start] !== "[" || state.src[start + 1] !== "^") return -1;
  for (let pos = start + 2; pos < max; pos++) {
    const char = state.src[pos];
    if (char === " " || char === "\t" || char === "[") return -1;
    if (char === "]") return pos > start + 2 && state.src[pos + 1] === ":" ? pos : -1;
  }
  return -1;
}

/**
 * A footnote definition: its label, then blocks that go on in lines indented by four columns, read as a list
 * item's are. The definition stays in its place (the reader writes it back there).
 */
function footnoteDefinition(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  const labelEnd = footnoteLabelEnd(state, startLine);
  if (labelEnd < 0) return false;
  if (silent) return true;
  const start = state.bMarks[startLine] + state.tShift[startLine];
  const open = state.push("footnote_definition_open", "", 1);
  open.meta = { label: state.src.slice(start + 2, labelEnd) };
  open.map = [startLine, 0];

  const saved = {
    bMark: state.bMarks[startLine],
    tShift: state.tShift[startLine],
    sCount: state.sCount[startLine],
    parentType: state.parentType,
  };
  const afterColon = labelEnd + 2;
  const initial = state.sCount[startLine] + afterColon - start;
  let offset = initial;
  let pos = afterColon;
  for (const max = state.eMarks[startLine]; pos < max; pos++) {
    const char = state.src[pos];
    if (char === "\t") offset += 4 - (offset % 4);
    else if (char === " ") offset += 1;
    else break;
  }
  state.bMarks[startLine] = afterColon;
  state.tShift[startLine] = pos - afterColon;
  state.sCount[startLine] = offset - initial;
  state.blkIndent += 4;
  state.parentType = "footnote" as StateBlock["parentType"];
  if (state.sCount[startLine] < state.blkIndent) state.sCount[startLine] += state.blkIndent;
  state.md.block.tokenize(state, startLine, endLine);
  state.parentType = saved.parentType;
  state.blkIndent -= 4;
  state.bMarks[startLine] = saved.bMark;
  state.tShift[startLine] = saved.tShift;
  state.sCount[startLine] = saved.sCount;

  open.map[1] = state.line;
  state.push("footnote_definition_close", "", -1);
  return true;
}

/**
 * At the deepest level the rest of the container is one token of its text, the container's own markers and
 * indentation taken off: the parser reads each level with a call of its own, and would drop what lies past
 * its bound. A list item's rest ends where a line is indented less than the item.
 */
function deepText(state: StateBlock, startLine: number, endLine: number): boolean {
  if (state.level < DEEPEST) return false;
  let end = startLine;
  while (end < endLine && (state.isEmpty(end) || state.sCount[end] >= state.blkIndent)) end++;
  const token = state.push("deep_text", "", 0);
  token.content = state.getLines(startLine, end, state.blkIndent, false);
  token.map = [startLine, end];
  state.line = end;
  return true;
}

/** Per parse, the last character of each line that is neither a given break marker nor a space or tab. */
const breakBlockers = new WeakMap<StateBlock, Map<number, number>>();

function lastBlocker(state: StateBlock, end: number, marker: string): number {
  let lines = breakBlockers.get(state);
  if (lines === undefined) {
    lines = new Map();
    breakBlockers.set(state, lines);
  }
  const key = end * 3 + "-*_".indexOf(marker);
  let pos = lines.get(key);
  if (pos === undefined) {
    pos = end - 1;
    for (let char = state.src[pos]; char === marker || char === " " || char === "\t"; char = state.src[pos]) pos--;
    lines.set(key, pos);
  }
  return pos;
}

/**
 * A thematic break: three or more of one marker, with nothing but spaces and tabs between and after them.
 * The parser's own rule reads to the line's end at each level of a line of nested list markers ("- - - … x"),
 * which grows with the square of the line; here each line's last other character is found once.
 */
function thematicBreak(state: StateBlock, startLine: number, _endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const start = state.bMarks[startLine] + state.tShift[startLine];
  const end = state.eMarks[startLine];
  const marker = state.src[start];
  if ((marker !== "-" && marker !== "*" && marker !== "_") || lastBlocker(state, end, marker) >= start) return false;
  let count = 0;
  for (let pos = start; pos < end; pos++) if (state.src[pos] === marker) count++;
  if (count < 3) return false;
  if (silent) return true;
  state.line = startLine + 1;
  const token = state.push("hr", "hr", 0);
  token.map = [startLine, state.line];
  token.markup = marker.repeat(count);
  return true;
}

const parser = new MarkdownIt("default", { html: true, linkify: true, maxNesting: NESTING });
// Addresses stay as written: no percent-encoding, and no address is refused here (the reader decides which
// become links).
parser.normalizeLink = (url) => url;
parser.normalizeLinkText = (url) => url;
parser.validateLink = () => true;
// Bare addresses are found as GFM finds them; a bare "example.com" stays text.
parser.linkify = addressFinder as unknown as typeof parser.linkify;
// Escapes and entities stay tokens of their own, so that the reader can tell "\^" from "^".
parser.core.ruler.disable("text_join");
parser.block.ruler.at("hr", thematicBreak, { alt: ["paragraph", "reference", "blockquote", "list"] });
parser.block.ruler.before("table", "deep_text", deepText);
parser.block.ruler.before("reference", "footnote_definition", footnoteDefinition, { alt: ["paragraph", "reference"] });

/** What the parser knows of a text beyond its tokens: the link definitions met so far. */
export type ParseEnv = Env;

/** The block tokens of a text, each block's inline content parsed into its children. */
export function markdownTokens(text: string, env: ParseEnv): Token[] {
  return parser.parse(text, env);
}

/** Collects the text's link definitions into `env`, without reading its inline content. */
export function collectDefinitions(text: string, env: ParseEnv): void {
  parser.block.parse(text, parser, env, []);
}

export type { Token };
