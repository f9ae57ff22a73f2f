import { describe, expect, it } from "vitest";
import {
  codeLanguageLabel,
  CODE_LANGUAGES,
  HIDDEN_CODE_LANGUAGES,
  isCodeLanguageId,
  PICKER_LANGUAGES,
  resolveCodeLanguage,
} from "./codeLanguages";
import { hasGrammar } from "../editor/blocks/code/highlighter";

describe("resolveCodeLanguage", () => {
  const cases: [string, string | undefined][] = [
    ["python", "python"],
    ["py", "python"],
    ["PY", "python"],
    [" ts ", "typescript"],
    ["c++", "cpp"],
    ["c#", "csharp"],
    ["cs", "csharp"],
    ["golang", "go"],
    ["pwsh", "powershell"],
    ["zsh", "bash"],
    ["yml", "yaml"],
    ["txt", "text"],
    ["mermaid", "mermaid"],
    ["quorvel-chart", "quorvel-chart"],
    ["brainfuck", undefined],
    ["", undefined],
  ];
  for (const [name, expected] of cases) {
    it(`${JSON.stringify(name)} is ${expected}`, () => expect(resolveCodeLanguage(name)).toBe(expected));
  }
});

describe("the label of a code block", () => {
  const cases: [string, string][] = [
    ["python", "Python"],
    ["py", "py"],
    ["", "Plain Text"],
    ["text", "Plain Text"],
    ["mermaid", "Mermaid"],
    ["quorvel-chart", "Chart"],
    ["cobol", "cobol"],
  ];
  for (const [language, label] of cases) {
    it(`${JSON.stringify(language)} shows ${label}`, () => expect(codeLanguageLabel(language)).toBe(label));
  }
});

describe("the picker", () => {
  it("offers every language but diagrams and charts, in table order", () => {
    expect(PICKER_LANGUAGES).toHaveLength(30);
    expect(PICKER_LANGUAGES).toEqual(Object.keys(CODE_LANGUAGES).filter((id) => !HIDDEN_CODE_LANGUAGES.has(id)));
    expect(PICKER_LANGUAGES[0]).toBe("text");
    expect(PICKER_LANGUAGES).not.toContain("mermaid");
    expect(PICKER_LANGUAGES).not.toContain("quorvel-chart");
  });
});

// Names every plain object answers to through its prototype: stored as a language, each is just an unknown name.
describe("a stored language that names a member of every object", () => {
  const names = [
    "constructor",
    "__proto__",
    "toString",
    "valueOf",
    "hasOwnProperty",
    "isPrototypeOf",
    "__defineGetter__",
  ];
  for (const name of names) {
    it(`${name} is no language, is labelled ${name} and has no grammar`, () => {
      expect(isCodeLanguageId(name)).toBe(false);
      expect(codeLanguageLabel(name)).toBe(name);
      expect(resolveCodeLanguage(name)).toBeUndefined();
      expect(hasGrammar(name)).toBe(false);
    });
  }
});
