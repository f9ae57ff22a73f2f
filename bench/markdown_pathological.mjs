// cmark's pathological inputs, and a few of our own in their spirit, each made of `n` repetitions: the reader
// benchmark reads them beside cmark-gfm, the import benchmark imports them into the real app.
export const PATHOLOGICAL = {
  'nested strong emphasis': (n) => `${'*a **a '.repeat(n)}b${' a** a*'.repeat(n)}`,
  'emphasis closers without openers': (n) => 'a_ '.repeat(n),
  'emphasis openers without closers': (n) => '_a '.repeat(n),
  'link closers without openers': (n) => 'a]'.repeat(n),
  'link openers without closers': (n) => '[a'.repeat(n),
  'mismatched openers and closers': (n) => '*a_ '.repeat(n),
  'openers and closers of ** ': (n) => 'a**'.repeat(n),
  'nested brackets': (n) => `${'['.repeat(n)}a${']'.repeat(n)}`,
  'nested block quotes': (n) => `${'> '.repeat(n)}a\n`,
  'deeply nested lists': (n) => Array.from({ length: Math.min(n, 2000) }, (_, i) => `${'  '.repeat(i)}* a\n`).join(''),
  'list markers on one line': (n) => '- '.repeat(n),
  'list markers before a word on one line': (n) => `${'- '.repeat(n)}a`,
  'backticks of growing runs': (n) => Array.from({ length: Math.min(n, 3000) }, (_, i) => `e${'`'.repeat(i + 1)}`).join(''),
  'unclosed link destinations': (n) => '[a](<b'.repeat(n),
  'unclosed inline links': (n) => '[a](b'.repeat(n),
  'many link reference definitions': (n) => '[a]: u\n'.repeat(n),
  'a table of many rows': (n) => `| a | b |\n| - | - |\n${'| 1 | 2 |\n'.repeat(n)}`,
};
