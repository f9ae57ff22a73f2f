// Mermaid draws some labels as HTML inside a foreignObject whatever its configuration says (a diagram's own
// directives can ask for it, and some diagram types place text that way). The markup of such a label would
// become real elements of the page: links, forms, buttons, boxes fixed over the window. Every one of them is
// turned into SVG text here, and any element that is not SVG goes the same way.

const SVG_NS = "http://www.w3.org/2000/svg";

function number(element: Element, name: string): number {
  const value = Number.parseFloat(element.getAttribute(name) ?? "");
  return Number.isFinite(value) ? value : 0;
}

/** An SVG text centred in the box the foreignObject took, holding the label's text. */
function textInPlaceOf(box: Element): Element {
  const text = box.ownerDocument.createElementNS(SVG_NS, "text");
  text.setAttribute("x", String(number(box, "x") + number(box, "width") / 2));
  text.setAttribute("y", String(number(box, "y") + number(box, "height") / 2));
  text.setAttribute("text-anchor", "middle");
  text.setAttribute("dominant-baseline", "central");
  text.textContent = box.textContent;
  return text;
}

/** The SVG markup with every label drawn as plain SVG text and nothing in it that is not SVG. */
export function labelsAsText(svg: string): string {
  const template = document.createElement("template");
  template.innerHTML = svg;
  for (const element of [...template.content.querySelectorAll("*")]) {
    // Inside a box already replaced.
    if (!template.content.contains(element)) continue;
    if (element.namespaceURI === SVG_NS && element.localName === "foreignObject") {
      element.replaceWith(textInPlaceOf(element));
    } else if (element.namespaceURI !== SVG_NS) {
      element.replaceWith(element.ownerDocument.createTextNode(element.textContent ?? ""));
    }
  }
  return template.innerHTML;
}
