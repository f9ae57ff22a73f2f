// Whether pasted text is worth reading as Markdown: a line that begins like a Markdown block, or an inline
// form (code, link, bold) anywhere. "\s" after a marker may be the line break itself, and leading white
// space before a list marker may span blank lines, as the multi-line patterns below allow.
const BLOCK_STARTS: readonly RegExp[] = [
  /^#{1,6}\s/m,
  /^\s*[-*+]\s/m,
  /^\s*\d+\.\s/m,
  /^>\s/m,
  /^```/m,
  /^~~~/m,
  /^\|.*\|/m,
  /^\{%\s*hint/m,
];

const INLINE_FORMS: readonly RegExp[] = [/`[^`\n]+`/, /\[[^\]\n]+\]\([^)\n]+\)/, /\*\*[^*\n]+\*\*/];

export function looksLikeMarkdown(text: string): boolean {
  return BLOCK_STARTS.some((pattern) => pattern.test(text)) || INLINE_FORMS.some((pattern) => pattern.test(text));
}
