// The languages a code block may name, in the order of the language picker. The keys are what the block's
// `language` prop stores; the aliases are what the editor also accepts (typed after three backticks, or found
// in stored content).

export interface CodeLanguage {
  name: string;
  aliases?: string[];
}

export const CODE_LANGUAGES: Readonly<Record<string, CodeLanguage>> = {
  text: { name: "Plain Text", aliases: ["plaintext", "txt"] },
  bash: { name: "Bash", aliases: ["sh", "shell", "zsh"] },
  c: { name: "C" },
  cpp: { name: "C++", aliases: ["c++"] },
  csharp: { name: "C#", aliases: ["cs", "c#"] },
  css: { name: "CSS" },
  diff: { name: "Diff" },
  go: { name: "Go", aliases: ["golang"] },
  graphql: { name: "GraphQL", aliases: ["gql"] },
  html: { name: "HTML" },
  java: { name: "Java" },
  javascript: { name: "JavaScript", aliases: ["js"] },
  json: { name: "JSON" },
  jsx: { name: "JSX" },
  kotlin: { name: "Kotlin", aliases: ["kt"] },
  lua: { name: "Lua" },
  markdown: { name: "Markdown", aliases: ["md"] },
  php: { name: "PHP" },
  powershell: { name: "PowerShell", aliases: ["ps1", "pwsh", "ps"] },
  python: { name: "Python", aliases: ["py"] },
  ruby: { name: "Ruby", aliases: ["rb"] },
  rust: { name: "Rust", aliases: ["rs"] },
  scss: { name: "SCSS" },
  sql: { name: "SQL" },
  swift: { name: "Swift" },
  toml: { name: "TOML" },
  tsx: { name: "TSX" },
  typescript: { name: "TypeScript", aliases: ["ts"] },
  xml: { name: "XML" },
  yaml: { name: "YAML", aliases: ["yml"] },
  mermaid: { name: "Mermaid" },
  "quorvel-chart": { name: "Chart" },
};

/** Known and shown with their names, but not offered by the picker: they are diagrams and charts as text. */
export const HIDDEN_CODE_LANGUAGES: ReadonlySet<string> = new Set(["mermaid", "quorvel-chart"]);

/** The languages the picker offers, in table order. */
export const PICKER_LANGUAGES: readonly string[] = Object.keys(CODE_LANGUAGES).filter(
  (id) => !HIDDEN_CODE_LANGUAGES.has(id),
);

/** The language id that a stored or typed name stands for (an id or an alias, any case), or undefined. */
export function resolveCodeLanguage(name: string): string | undefined {
  const wanted = name.trim().toLowerCase();
  if (wanted === "") return undefined;
  for (const [id, language] of Object.entries(CODE_LANGUAGES)) {
    if (id === wanted || language.aliases?.includes(wanted)) return id;
  }
  return undefined;
}

/** Whether a stored name is an id of the table itself ("constructor" and "__proto__" are not). */
export function isCodeLanguageId(name: string): boolean {
  return Object.hasOwn(CODE_LANGUAGES, name);
}

/** The label of a code block: the language's name, or the stored value itself when it names no language. */
export function codeLanguageLabel(language: string): string {
  const id = language === "" ? "text" : language;
  return isCodeLanguageId(id) ? CODE_LANGUAGES[id].name : id;
}
