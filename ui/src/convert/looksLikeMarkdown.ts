// Whether pasted text is worth reading as Markdown: a line that begins like a Markdown block, or an inline
// form (code, link, bold) anywhere. White space after a marker may be the line break itself, and leading
// white space before a list marker may span blank lines.
//
// Block starts: "#" to "######" and white space; "-", "*" or "+" and white space, or digits, "." and white
// space, each after optional white space; "> "; three backticks; "~~~"; "|" with another "|" on its line;
// "{%", optional white space, "hint". Inline forms, within one "\n"-separated line: `code`, [text](target),
// **bold**, each with at least one character inside.
//
// One pass over the text, each character looked at a bounded number of times: the equivalent regular
// expressions (/^\s*[-*+]\s/m and the like) retry their leading white space from every line start and so
// take time quadratic in the length of a run of blank lines, or of a line full of "[".

/** The characters of the regular-expression class \s. */
function isSpace(code: number): boolean {
  return (
    (code >= 0x09 && code <= 0x0d) ||
    code === 0x20 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** The characters after which a line begins (where ^ matches in a multi-line regular expression). */
function isLineBreak(code: number): boolean {
  return code === 0x0a || code === 0x0d || code === 0x2028 || code === 0x2029;
}

function isDigit(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

const HASH = 0x23;
const GREATER = 0x3e;
const BACKTICK = 0x60;
const TILDE = 0x7e;
const PIPE = 0x7c;
const BRACE = 0x7b;
const PERCENT = 0x25;
const DOT = 0x2e;
const STAR = 0x2a;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const OPEN_PAREN = 0x28;
const CLOSE_PAREN = 0x29;
const NEWLINE = 0x0a;

function spaceAt(text: string, index: number): boolean {
  return index < text.length && isSpace(text.charCodeAt(index));
}

/** Whether the line that starts at `start` begins with a block marker that needs no leading white space. */
function lineStartsBlock(text: string, start: number): boolean {
  const first = text.charCodeAt(start);
  if (first === HASH) {
    let end = start;
    while (text.charCodeAt(end) === HASH) end++;
    return end - start <= 6 && spaceAt(text, end);
  }
  if (first === GREATER) return spaceAt(text, start + 1);
  if (first === BACKTICK || first === TILDE) return text.startsWith(first === BACKTICK ? "```" : "~~~", start);
  if (first === PIPE) {
    for (let i = start + 1; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code === PIPE) return true;
      if (isLineBreak(code)) return false;
    }
    return false;
  }
  if (first === BRACE && text.charCodeAt(start + 1) === PERCENT) {
    let i = start + 2;
    while (spaceAt(text, i)) i++;
    return text.startsWith("hint", i);
  }
  return false;
}

function hasBlockStart(text: string): boolean {
  // leading: the white space just before i reaches back to a line start, so a list marker at i begins a line.
  let leading = true;
  for (let i = 0; i < text.length; i++) {
    if (i === 0 || isLineBreak(text.charCodeAt(i - 1))) {
      // The "|" check walks its line, which is then passed over here as well: at most twice per character.
      if (lineStartsBlock(text, i)) return true;
    }
    const code = text.charCodeAt(i);
    if (leading && (code === 0x2d || code === STAR || code === 0x2b) && spaceAt(text, i + 1)) return true;
    if (leading && isDigit(code)) {
      let end = i;
      while (isDigit(text.charCodeAt(end))) end++;
      if (text.charCodeAt(end) === DOT && spaceAt(text, end + 1)) return true;
      i = end - 1;
      leading = false;
      continue;
    }
    leading = isLineBreak(code) || (leading && isSpace(code));
  }
  return false;
}

function hasInlineForm(text: string): boolean {
  let lastBacktick = -1;
  // Runs of "*": the length of the run under way and of the one before it, and whether other text lay
  // between the two.
  let starRun = 0;
  let lastStarRun = 0;
  let textSinceStars = false;
  // The first "[" since the last "]", and where the rest of the line is known to hold no ")".
  let openBracket = -1;
  let noCloseParenFrom = Number.POSITIVE_INFINITY;
  const bold = () => starRun >= 2 && lastStarRun >= 2 && textSinceStars;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === STAR) {
      starRun++;
      continue;
    }
    if (starRun > 0) {
      if (bold()) return true;
      lastStarRun = starRun;
      starRun = 0;
      textSinceStars = false;
    }
    if (code === NEWLINE) {
      lastBacktick = -1;
      lastStarRun = 0;
      openBracket = -1;
      noCloseParenFrom = Number.POSITIVE_INFINITY;
      continue;
    }
    textSinceStars = true;
    if (code === BACKTICK) {
      if (lastBacktick >= 0 && i - lastBacktick > 1) return true;
      lastBacktick = i;
    } else if (code === OPEN_BRACKET) {
      if (openBracket < 0) openBracket = i;
    } else if (code === CLOSE_BRACKET) {
      const target = i + 2;
      if (
        openBracket >= 0 &&
        i - openBracket >= 2 &&
        text.charCodeAt(i + 1) === OPEN_PAREN &&
        target < noCloseParenFrom
      ) {
        const first = text.charCodeAt(target);
        if (target < text.length && first !== CLOSE_PAREN && first !== NEWLINE) {
          let end = target + 1;
          while (end < text.length && text.charCodeAt(end) !== CLOSE_PAREN && text.charCodeAt(end) !== NEWLINE) end++;
          if (text.charCodeAt(end) === CLOSE_PAREN) return true;
          noCloseParenFrom = target;
        }
      }
      openBracket = -1;
    }
  }
  return bold();
}

export function looksLikeMarkdown(text: string): boolean {
  return hasBlockStart(text) || hasInlineForm(text);
}
