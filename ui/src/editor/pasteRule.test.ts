import { describe, expect, it } from "vitest";
import { pasteAction, type PasteInput } from "./pasteRule";

const HEADING = "# Title\n\nSome text";
const PLAIN = "Hello world";
const INTERNAL_HTML = '<div data-content-type="heading"><h1>Title</h1></div>';
const FOREIGN_HTML = "<h1>Title</h1><p>Some text</p>";

const base: PasteInput = { text: HEADING, html: "", types: ["text/plain"], inCodeBlock: false, mdPaste: "ask" };

describe("pasteAction", () => {
  const cases: { name: string; input: Partial<PasteInput>; expected: ReturnType<typeof pasteAction> }[] = [
    { name: "Markdown-looking text with ask opens the prompt", input: {}, expected: "prompt" },
    { name: "an unknown setting asks as well", input: { mdPaste: "sometimes" }, expected: "prompt" },
    { name: "markdown converts", input: { mdPaste: "markdown" }, expected: "markdown" },
    {
      name: "plain with HTML beside the text inserts paragraphs",
      input: { mdPaste: "plain", html: FOREIGN_HTML, types: ["text/plain", "text/html"] },
      expected: "plain",
    },
    { name: "plain without HTML leaves the text to the package", input: { mdPaste: "plain" }, expected: "default" },
    {
      name: "text that does not look like Markdown goes to the package",
      input: { text: PLAIN, mdPaste: "markdown" },
      expected: "default",
    },
    { name: "a hashtag is not a heading", input: { text: "#hashtag" }, expected: "default" },
    { name: "an empty text goes to the package", input: { text: "", html: FOREIGN_HTML }, expected: "default" },
    {
      name: "a code block takes the text whatever the setting",
      input: { inCodeBlock: true, mdPaste: "markdown" },
      expected: "default",
    },
    { name: "a code block takes the text when asked too", input: { inCodeBlock: true }, expected: "default" },
    {
      name: "content copied in the editor keeps its form",
      input: { types: ["blocknote/html", "text/html", "text/plain"], html: "<h1>Title</h1>" },
      expected: "default",
    },
    {
      name: "HTML with block attributes counts as copied in the editor",
      input: { html: INTERNAL_HTML, types: ["text/html", "text/plain"] },
      expected: "default",
    },
    {
      name: "HTML with node attributes counts as copied in the editor",
      input: { html: '<p data-node-type="blockContainer">x</p>', types: ["text/html", "text/plain"] },
      expected: "default",
    },
    {
      name: "copied content with a backtick fence follows the setting",
      input: { text: "Intro\n```js\nlet a = 1;\n```", types: ["blocknote/html"], mdPaste: "markdown" },
      expected: "markdown",
    },
    {
      name: "copied content with a tilde fence follows the setting",
      input: { text: "~~~\ncode\n~~~", types: ["blocknote/html"] },
      expected: "prompt",
    },
    {
      name: "a fence that does not start its line is no fence",
      input: { text: "see ```x``` here\n# Title", types: ["blocknote/html"] },
      expected: "default",
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(pasteAction({ ...base, ...c.input })).toBe(c.expected));
  }
});
