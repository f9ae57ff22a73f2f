import { describe, expect, it } from "vitest";
import { looksLikeMarkdown } from "./looksLikeMarkdown";

// The rule as regular expressions: clear, but quadratic on long runs of blank lines. The scanner must
// decide every text the same way.
const BLOCK_STARTS = [
  /^#{1,6}\s/m,
  /^\s*[-*+]\s/m,
  /^\s*\d+\.\s/m,
  /^>\s/m,
  /^```/m,
  /^~~~/m,
  /^\|.*\|/m,
  /^\{%\s*hint/m,
];
const INLINE_FORMS = [/`[^`\n]+`/, /\[[^\]\n]+\]\([^)\n]+\)/, /\*\*[^*\n]+\*\*/];
const byPatterns = (text: string) => [...BLOCK_STARTS, ...INLINE_FORMS].some((pattern) => pattern.test(text));

// Pieces that make and break every pattern, line breaks of each kind and white space that is not ASCII.
const PIECES = [
  "#",
  "######",
  "-",
  "*",
  "**",
  "+",
  "1",
  "42",
  ".",
  ">",
  "`",
  "```",
  "~",
  "~~~",
  "|",
  "{%",
  "hint",
  "[",
  "]",
  "(",
  ")",
  "](",
  " ",
  "\t",
  "\n",
  "\r",
  "\r\n",
  "\u2028",
  "\u00a0",
  "\u3000",
  "a",
  "word",
];

function randomTexts(count: number, seed: number): string[] {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return Array.from({ length: count }, () => {
    const length = Math.floor(next() * 14);
    let text = "";
    for (let i = 0; i < length; i++) text += PIECES[Math.floor(next() * PIECES.length)];
    return text;
  });
}

describe("looksLikeMarkdown", () => {
  it("decides random texts as the regular expressions do", () => {
    const texts = randomTexts(40_000, 7);
    const differing = texts.filter((text) => looksLikeMarkdown(text) !== byPatterns(text));
    expect(differing).toEqual([]);
    // The sample holds both answers in good number, so the comparison means something.
    expect(texts.filter(byPatterns).length).toBeGreaterThan(5_000);
    expect(texts.filter((text) => !byPatterns(text)).length).toBeGreaterThan(5_000);
  });

  const blank = "\n".repeat(80_000);
  const cases: { name: string; text: string; expected: boolean }[] = [
    { name: "a list item after 80,000 blank lines", text: `intro${blank}   - item`, expected: true },
    { name: "a numbered item after 80,000 blank lines", text: `intro${blank}12. item`, expected: true },
    { name: "80,000 blank lines and prose", text: `intro${blank}prose`, expected: false },
    { name: "80,000 lines of white space", text: "  \t \n".repeat(80_000), expected: false },
    { name: "a line of 200,000 brackets", text: "[".repeat(200_000), expected: false },
    { name: "unclosed link targets on one line", text: "[a](b".repeat(50_000), expected: false },
    { name: "a link after unclosed ones", text: `${"[a](b".repeat(50_000)})`, expected: true },
    { name: "bold after many lone stars", text: `${"* ".repeat(50_000).slice(1)}**x**`, expected: true },
  ];
  for (const c of cases) it(c.name, () => expect(looksLikeMarkdown(c.text)).toBe(c.expected));
});
