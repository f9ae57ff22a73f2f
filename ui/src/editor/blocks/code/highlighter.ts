import type { HighlighterCore, HighlighterGeneric, LanguageRegistration } from "shiki/core";
import { resolveCodeLanguage } from "../../../content/codeLanguages";

// Code highlighting with Shiki, loaded piece by piece: the core, its regular-expression engine (WebAssembly,
// admitted by the policy's 'wasm-unsafe-eval') and the one theme when the first code block asks for it, and each
// grammar as its own file when the first block of that language appears.

type GrammarModule = { default: LanguageRegistration[] };

// One loader per language; the literal paths let the bundler make a chunk of each grammar.
const GRAMMARS: Readonly<Record<string, () => Promise<GrammarModule>>> = {
  bash: () => import("shiki/langs/bash.mjs"),
  c: () => import("shiki/langs/c.mjs"),
  cpp: () => import("shiki/langs/cpp.mjs"),
  csharp: () => import("shiki/langs/csharp.mjs"),
  css: () => import("shiki/langs/css.mjs"),
  diff: () => import("shiki/langs/diff.mjs"),
  go: () => import("shiki/langs/go.mjs"),
  graphql: () => import("shiki/langs/graphql.mjs"),
  html: () => import("shiki/langs/html.mjs"),
  java: () => import("shiki/langs/java.mjs"),
  javascript: () => import("shiki/langs/javascript.mjs"),
  json: () => import("shiki/langs/json.mjs"),
  jsx: () => import("shiki/langs/jsx.mjs"),
  kotlin: () => import("shiki/langs/kotlin.mjs"),
  lua: () => import("shiki/langs/lua.mjs"),
  markdown: () => import("shiki/langs/markdown.mjs"),
  php: () => import("shiki/langs/php.mjs"),
  powershell: () => import("shiki/langs/powershell.mjs"),
  python: () => import("shiki/langs/python.mjs"),
  ruby: () => import("shiki/langs/ruby.mjs"),
  rust: () => import("shiki/langs/rust.mjs"),
  scss: () => import("shiki/langs/scss.mjs"),
  sql: () => import("shiki/langs/sql.mjs"),
  swift: () => import("shiki/langs/swift.mjs"),
  toml: () => import("shiki/langs/toml.mjs"),
  tsx: () => import("shiki/langs/tsx.mjs"),
  typescript: () => import("shiki/langs/typescript.mjs"),
  xml: () => import("shiki/langs/xml.mjs"),
  yaml: () => import("shiki/langs/yaml.mjs"),
  mermaid: () => import("shiki/langs/mermaid.mjs"),
};

/** The grammar file of a language id, for the languages Shiki has a grammar of. */
export function hasGrammar(id: string): boolean {
  return Object.hasOwn(GRAMMARS, id);
}

// The grammar a module is named for comes last; the ones before it are the grammars it embeds.
function mainGrammar(registrations: LanguageRegistration[]): LanguageRegistration {
  return registrations[registrations.length - 1];
}

/**
 * The editor package asks the highlighter for languages by the names blocks store ("py", "golang", "C++").
 * Shiki's core knows only the grammars' own names, so this highlighter resolves every stored name through
 * CODE_LANGUAGES, loads the grammar of that language on the first request and answers for the stored name
 * from then on.
 */
function withStoredNames(core: HighlighterCore): HighlighterCore {
  const grammarOf = new Map<string, string>(); // stored name -> grammar name, once loaded
  const loading = new Map<string, Promise<string>>(); // language id -> grammar name

  const loadGrammar = (id: string): Promise<string> => {
    let pending = loading.get(id);
    if (pending === undefined) {
      pending = GRAMMARS[id]().then(async (module) => {
        await core.loadLanguage(module.default);
        return mainGrammar(module.default).name;
      });
      loading.set(id, pending);
    }
    return pending;
  };

  return {
    ...core,
    getLoadedLanguages: () => [...grammarOf.keys()],
    loadLanguage: (async (name: string) => {
      const id = resolveCodeLanguage(name);
      if (id === undefined || !hasGrammar(id)) throw new Error(`no grammar for ${name}`);
      grammarOf.set(name, await loadGrammar(id));
    }) as unknown as HighlighterCore["loadLanguage"],
    codeToTokens: (code, options) =>
      core.codeToTokens(code, { ...options, lang: grammarOf.get(String(options.lang)) ?? options.lang }),
  };
}

async function createHighlighter(): Promise<HighlighterCore> {
  const [{ createHighlighterCore }, { createOnigurumaEngine }] = await Promise.all([
    import("shiki/core"),
    import("shiki/engine/oniguruma"),
  ]);
  const core = await createHighlighterCore({
    themes: [import("shiki/themes/github-dark.mjs")],
    langs: [],
    engine: createOnigurumaEngine(import("shiki/wasm")),
  });
  return withStoredNames(core);
}

let highlighter: Promise<HighlighterCore> | null = null;

/**
 * The one highlighter of the web UI, created at the first call; later calls share its promise. Its languages
 * are the stored names, so it is typed as a highlighter of any language names.
 */
export function getHighlighter(): Promise<HighlighterGeneric<any, any>> {
  highlighter ??= createHighlighter();
  return highlighter as Promise<HighlighterGeneric<any, any>>;
}
