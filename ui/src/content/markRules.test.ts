import { describe, expect, it } from "vitest";
import { allowedBlocks, allowedInline } from "./markRules";

const text = (value: string, styles: Record<string, unknown> = {}) => ({ type: "text", text: value, styles });
const link = (href: string, ...content: unknown[]) => ({ type: "link", href, content });

describe("allowedInline", () => {
  it.each([
    [
      "code inside a link keeps the text and the address",
      [link("./api.js", text("api.js", { code: true }))],
      [link("./api.js", text("api.js"))],
    ],
    [
      "code with bold keeps the bold",
      [text("make", { bold: true, code: true }), text(" builds it")],
      [text("make", { bold: true }), text(" builds it")],
    ],
    [
      "code with italic, strike and superscript keeps all three",
      [text("x", { italic: true, strike: true, superscript: true, code: true })],
      [text("x", { italic: true, strike: true, superscript: true })],
    ],
    [
      "code with a colour keeps the colour",
      [text("c", { code: true, textColor: "red" })],
      [text("c", { textColor: "red" })],
    ],
    [
      "a bold link holding code keeps bold and the address",
      [link("https://x.org", text("see ", { bold: true }), text("x", { bold: true, code: true }))],
      [link("https://x.org", text("see x", { bold: true }))],
    ],
    [
      "runs that become equal are joined",
      [text("a ", { bold: true }), text("b", { bold: true, code: true }), text(" c", { bold: true })],
      [text("a b c", { bold: true })],
    ],
    [
      "a style the page format does not know is dropped",
      [text("y", { bold: true, glow: true })],
      [text("y", { bold: true })],
    ],
    [
      "a style set to false counts as off",
      [text("z", { code: true, bold: false })],
      [text("z", { code: true, bold: false })],
    ],
  ])("%s", (_name, items, expected) => {
    expect(allowedInline(items)).toEqual(expected);
  });

  it("gives back the same array when nothing is refused", () => {
    const items = [text("code", { code: true }), link("./a", text("a", { bold: true })), text("b", { italic: true })];
    expect(allowedInline(items)).toBe(items);
  });
});

describe("allowedBlocks", () => {
  it("reaches nested blocks and table cells and leaves other blocks as they are", () => {
    const untouched = { type: "paragraph", content: [text("plain")], children: [] };
    const blocks = [
      untouched,
      {
        type: "bulletListItem",
        content: [],
        children: [{ type: "paragraph", content: [link("./b", text("b", { code: true }))], children: [] }],
      },
      {
        type: "table",
        content: {
          type: "tableContent",
          rows: [{ cells: [{ type: "tableCell", content: [text("t", { code: true, bold: true })], props: {} }] }],
        },
      },
    ];
    const allowed = allowedBlocks(blocks);
    expect(allowed[0]).toBe(untouched);
    expect(allowed[1].children).toEqual([{ type: "paragraph", content: [link("./b", text("b"))], children: [] }]);
    expect(allowed[2].content).toEqual({
      type: "tableContent",
      rows: [{ cells: [{ type: "tableCell", content: [text("t", { bold: true })], props: {} }] }],
    });
    expect(blocks[1].children?.[0].content).toEqual([link("./b", text("b", { code: true }))]);
  });

  it("gives back the same page when nothing is refused", () => {
    const blocks = [{ type: "paragraph", content: "plain text" }, { type: "divider" }];
    expect(allowedBlocks(blocks)).toBe(blocks);
  });
});
