// The page Mermaid draws in (diagram-drawer.html): the host loads it in a hidden web view of its own, in a
// web process apart from the editor's, and hands it each diagram. Mermaid builds each drawing in this
// document, with a stylesheet of its own, and measures its text here: neither its work nor its measurements
// hold or lay out the editor's page.
import mermaid, { type MermaidConfig } from "mermaid";
import { errorText } from "../../../lib/errorText";
import { labelsAsText } from "./labelsAsText";
import "../../../styles/fonts.css";

/** A drawing's SVG markup, or the text of the error Mermaid gave for its source. */
export type DrawnDiagram = { svg: string } | { error: string };

/** What the editor's page asks the host to draw. */
export interface DiagramRequest {
  source: string;
  config: MermaidConfig;
}

// Render ids must be unique in this page while Mermaid works, so they keep rising for the page's life.
let renderCount = 0;

function nextId(): string {
  renderCount += 1;
  return `lv-mmd-${renderCount}`;
}

async function drawNow({ source, config }: DiagramRequest): Promise<DrawnDiagram> {
  try {
    // Text is measured in the face it is shown in, so that labels fit their boxes.
    await document.fonts.load(`${config.themeVariables?.fontSize ?? "14px"} ${config.fontFamily}`);
    mermaid.initialize(config);
    await mermaid.parse(source);
    let { svg } = await mermaid.render(nextId(), source);
    // Mermaid now and then hands back an SVG without any drawing in it; a second try with a fresh id draws.
    if (!svg.includes("<g")) ({ svg } = await mermaid.render(nextId(), source));
    return { svg: labelsAsText(svg) };
  } catch (failure) {
    return { error: errorText(failure) };
  }
}

// Mermaid keeps one configuration at a time, so drawings go one after another.
let turn: Promise<unknown> = Promise.resolve();

function draw(request: DiagramRequest): Promise<DrawnDiagram> {
  const drawn = turn.then(() => drawNow(request));
  turn = drawn;
  return drawn;
}

// A first drawing as soon as the page is up: Mermaid's first one, which loads and compiles its flowchart code,
// takes many times as long as the next, and the page is started before any diagram is shown.
void draw({
  source: "flowchart LR\n  a --> b",
  config: { startOnLoad: false, securityLevel: "strict", htmlLabels: false },
});

// The host calls it by this name, and waits for this event when its call comes first.
(window as Window & { diagramDrawer?: { draw: typeof draw } }).diagramDrawer = { draw };
window.dispatchEvent(new Event("diagramdrawerready"));
