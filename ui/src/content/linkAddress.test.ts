import { describe, expect, it } from "vitest";
import { blocksWithoutScriptLinks, isScriptAddress } from "./linkAddress";

describe("isScriptAddress", () => {
  const runsScript = [
    "javascript:alert(1)",
    "JavaScript:alert(1)",
    " \u0001javascript:alert(1)",
    "java\tscr\nipt:alert(1)",
    "vbscript:msgbox(1)",
    "data:text/html,<script>alert(1)</script>",
    "DATA:Text/HTML;base64,PHNjcmlwdD4=",
    "data: text/html ,x",
    "data:image/svg+xml,<svg onload=alert(1)>",
    "data:application/xhtml+xml,x",
  ];
  const staysLink = [
    "https://example.com/javascript:x",
    "./javascript:notes.md",
    "mailto:someone@example.com",
    "data:image/png;base64,iVBORw0KGgo=",
    "data:,plain text",
    "#javascript:",
    "",
    "javascript",
  ];
  for (const href of runsScript)
    it(`runs script: ${JSON.stringify(href)}`, () => expect(isScriptAddress(href)).toBe(true));
  for (const href of staysLink) it(`is kept: ${JSON.stringify(href)}`, () => expect(isScriptAddress(href)).toBe(false));
});

describe("blocksWithoutScriptLinks", () => {
  const text = (value: string, styles = {}) => ({ type: "text", text: value, styles });
  const link = (href: string, ...content: unknown[]) => ({ type: "link", href, content });

  it("keeps a script link's text with its styles in paragraphs, table cells and children, and other links", () => {
    const input = [
      {
        type: "paragraph",
        content: [
          text("see "),
          link("javascript:alert(1)", text("this", { bold: true })),
          link("https://a.b", text("site")),
        ],
        children: [{ type: "bulletListItem", content: [link("data:text/html,x", text("item"))] }],
      },
      {
        type: "table",
        content: {
          type: "tableContent",
          rows: [
            { cells: [{ type: "tableCell", content: [link("vbscript:x", text("cell"))], props: {} }, [text("plain")]] },
          ],
        },
      },
      { type: "image", props: { url: "javascript:alert(1)" } },
    ];
    const before = JSON.stringify(input);
    expect(blocksWithoutScriptLinks(input)).toEqual([
      {
        type: "paragraph",
        content: [text("see "), text("this", { bold: true }), link("https://a.b", text("site"))],
        children: [{ type: "bulletListItem", content: [text("item")] }],
      },
      {
        type: "table",
        content: {
          type: "tableContent",
          rows: [{ cells: [{ type: "tableCell", content: [text("cell")], props: {} }, [text("plain")]] }],
        },
      },
      { type: "image", props: { url: "javascript:alert(1)" } },
    ]);
    expect(JSON.stringify(input)).toBe(before);
  });
});
