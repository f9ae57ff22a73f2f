import { describe, expect, it } from "vitest";
import { labelsAsText } from "./labelsAsText";

const SVG_NS = "http://www.w3.org/2000/svg";

// A node the way Mermaid draws an HTML label, holding the markup a label can carry.
const HTML_LABEL =
  '<g class="label" transform="translate(-40, -12)"><rect></rect><foreignObject x="4" width="80" height="24">' +
  '<div xmlns="http://www.w3.org/1999/xhtml"><span class="nodeLabel"><p><a href="https://example.com/">link</a>' +
  '<form action="https://example.com/"><button>Go</button></form>' +
  '<span style="position:fixed;inset:0;background:url(https://example.com/x.png)">box</span></p></span></div>' +
  "</foreignObject></g>";

function parse(svg: string): DocumentFragment {
  const template = document.createElement("template");
  template.innerHTML = svg;
  return template.content;
}

describe("labelsAsText", () => {
  it("turns an HTML label into SVG text centred in its box", () => {
    const drawn = parse(labelsAsText(`<svg xmlns="${SVG_NS}" id="d"><style>#d{fill:red}</style>${HTML_LABEL}</svg>`));
    const elements = [...drawn.querySelectorAll("*")];
    expect(elements.filter((element) => element.namespaceURI !== SVG_NS)).toEqual([]);
    expect(elements.map((element) => element.localName)).toEqual(["svg", "style", "g", "rect", "text"]);
    const text = drawn.querySelector("text")!;
    expect(text.textContent).toBe("linkGobox");
    expect([text.getAttribute("x"), text.getAttribute("y"), text.getAttribute("text-anchor")]).toEqual([
      "44",
      "12",
      "middle",
    ]);
    expect(drawn.querySelector("style")!.textContent).toBe("#d{fill:red}");
  });

  it("leaves a drawing of SVG text as it is", () => {
    const svg = `<svg xmlns="${SVG_NS}"><g class="label"><text y="-10"><tspan>&lt;a href="x"&gt;Start</tspan></text></g></svg>`;
    expect(labelsAsText(svg)).toBe(svg);
  });

  it("turns HTML elements outside a foreignObject into their text as well", () => {
    const drawn = parse(labelsAsText(`<svg xmlns="${SVG_NS}"><g><text>A</text></g></svg><button>Go</button>`));
    expect([...drawn.querySelectorAll("*")].map((element) => element.localName)).toEqual(["svg", "g", "text"]);
    expect(drawn.textContent).toBe("AGo");
  });
});
