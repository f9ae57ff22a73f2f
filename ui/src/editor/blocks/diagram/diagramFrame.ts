// The page Mermaid draws in, loaded in a hidden frame of the editor's page (diagram-frame.html). Mermaid
// builds each drawing in a document, with a stylesheet of its own, and measures its text there: in the
// editor's page every measurement would restyle the whole page, thousands of elements against the page's
// rules. Here it restyles a few dozen elements, and the page waits for no more than the drawing itself.
import mermaid, { type MermaidConfig } from "mermaid";
import { errorText } from "../../../lib/errorText";
import { labelsAsText } from "./labelsAsText";
import "../../../styles/fonts.css";

/** A drawing's SVG markup, or the text of the error Mermaid gave for its source. */
export type DrawnDiagram = { svg: string } | { error: string };

export interface DiagramDrawer {
  /** Draws `source` with `config`; `nextId` gives a render id unique in the editor's page. */
  draw(source: string, config: MermaidConfig, nextId: () => string): Promise<DrawnDiagram>;
}

export interface DiagramFrameWindow extends Window {
  diagramDrawer?: DiagramDrawer;
}

async function draw(source: string, config: MermaidConfig, nextId: () => string): Promise<DrawnDiagram> {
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
    // Told as text: an error of this frame's realm is no Error to the page that shows it.
    return { error: errorText(failure) };
  }
}

(window as DiagramFrameWindow).diagramDrawer = { draw };
