import { describe, expect, it } from "vitest";
import { fieldAddress, mendWordHtml } from "./docxHtml";
import { CHART_END, CHART_START } from "./docxParts";

describe("fieldAddress", () => {
  it.each([
    ["https://example.org/guide.html", "https://example.org/guide.html"],
    ['https://example.org/guide.html" \\l "install', "https://example.org/guide.html#install"],
    ['https://example.org/a b.html" \\o "Tip" \\l "part-2', "https://example.org/a b.html#part-2"],
    ['https://example.org/" \\t "_blank', "https://example.org/"],
    ['https://example.org/" \\l "', "https://example.org/"],
  ])("%s gives %s", (href, address) => {
    expect(fieldAddress(href)).toBe(address);
  });
});

describe("mendWordHtml", () => {
  const img = (alt: string) => `<img src="data:image/png;base64,AA" alt="${alt}">`;
  const chart = (title: string) => `${CHART_START}${title}${CHART_END}`;
  it.each([
    {
      name: "a picture alone in its paragraph stays",
      html: `<p>${img("a")}</p>`,
      mended: `<p>${img("a")}</p>`,
    },
    {
      name: "a picture in a sentence gets a paragraph of its own between the sentence's parts",
      html: `<p>Press the <strong>${img("gear")} icon</strong> now</p>`,
      mended: `<p>Press the<strong></strong></p><p>${img("gear")}</p><p><strong>icon</strong> now</p>`,
    },
    {
      name: "two pictures side by side are two paragraphs",
      html: `<p>${img("a")}${img("b")}</p>`,
      mended: `<p>${img("a")}</p><p>${img("b")}</p>`,
    },
    {
      name: "a picture in a list item follows the item's text, before its nested list",
      html: `<ul><li>Press ${img("gear")} here<ul><li>inner</li></ul></li><li>next ${img("b")}</li></ul>`,
      mended: `<ul><li>Press here<p>${img("gear")}</p><ul><li>inner</li></ul></li><li>next <p>${img("b")}</p></li></ul>`,
    },
    {
      name: "a picture in a heading leaves the heading's text a heading",
      html: `<h2>Setup ${img("logo")}</h2>`,
      mended: `<h2>Setup</h2><p>${img("logo")}</p>`,
    },
    {
      name: "pictures in table cells follow the outermost table in order",
      html: `<table><tr><td><p>x ${img("a")}</p><table><tr><td><p>${img("b")}</p></td></tr></table></td></tr></table><p>after</p>`,
      mended: `<table><tbody><tr><td><p>x </p><table><tbody><tr><td><p></p></td></tr></tbody></table></td></tr></tbody></table><p>${img("a")}</p><p>${img("b")}</p><p>after</p>`,
    },
    {
      name: "a chart's mark is a paragraph of its own",
      html: `<p>Before ${chart("Sales")} after</p><p>${chart("Chart")}</p>`,
      mended: "<p>Before</p><p>Sales</p><p>after</p><p>Chart</p>",
    },
    {
      name: "the paragraphs of a cell are kept apart by line breaks",
      html: "<table><tr><td><p>12 Example Street</p><p>Springfield</p><ul><li>a</li></ul></td><td><p>one</p></td></tr></table>",
      mended:
        "<table><tbody><tr><td><p>12 Example Street</p><br><p>Springfield</p><br><ul><li>a</li></ul></td><td><p>one</p></td></tr></tbody></table>",
    },
    {
      name: "a HYPERLINK field's fragment joins its address",
      html: '<p><a href="https://example.org/guide.html&quot; \\l &quot;install">guide</a></p>',
      mended: '<p><a href="https://example.org/guide.html#install">guide</a></p>',
    },
  ])("$name", ({ html, mended }) => {
    expect(mendWordHtml(html)).toBe(mended);
  });
});
