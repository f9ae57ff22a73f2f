// @vitest-environment node
// jsdom's Blob lacks the stream the inlined WebAssembly engine is read from; the highlighter needs no page.
import { describe, expect, it } from "vitest";
import { getHighlighter } from "./highlighter";

// The real highlighter: Shiki's core with its WebAssembly engine, the theme and the grammars loaded on demand.
// The first test compiles the engine, which on a busy machine takes longer than a test usually may; this is
// no measure of speed, so the limit is generous.
describe("getHighlighter", { timeout: 60_000 }, () => {
  it("is made once", () => {
    expect(getHighlighter()).toBe(getHighlighter());
  });

  it("loads a grammar by a stored alias and highlights under that name", async () => {
    const highlighter = await getHighlighter();
    expect(highlighter.getLoadedLanguages()).not.toContain("py");
    await highlighter.loadLanguage("py");
    expect(highlighter.getLoadedLanguages()).toContain("py");
    const { tokens } = highlighter.codeToTokens("def add(a, b):\n    return a + b", {
      lang: "py",
      theme: "github-dark",
    });
    const colours = new Set(tokens.flat().map((token) => token.color));
    expect(tokens).toHaveLength(2);
    expect(colours.size).toBeGreaterThan(2);
  });

  it("answers for aliases of its own that Shiki does not know", async () => {
    const highlighter = await getHighlighter();
    await highlighter.loadLanguage("golang");
    expect(highlighter.getLoadedLanguages()).toContain("golang");
    const { tokens } = highlighter.codeToTokens("func main() {}", { lang: "golang", theme: "github-dark" });
    expect(new Set(tokens.flat().map((token) => token.color)).size).toBeGreaterThan(1);
  });

  it.each(["quorvel-chart", "cobol"])("refuses %s, which has no grammar", async (name) => {
    const highlighter = await getHighlighter();
    await expect(highlighter.loadLanguage(name)).rejects.toThrow();
    expect(highlighter.getLoadedLanguages()).not.toContain(name);
  });
});
