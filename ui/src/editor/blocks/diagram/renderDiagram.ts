// Draws Mermaid text as SVG markup in the theme's current colours. Mermaid runs in the host's hidden view of
// its own (see diagramDrawer.ts), started once the window's page is in, and is configured anew before every
// drawing because the theme may have changed since.
import type { MermaidConfig } from "mermaid";
import { invoke } from "../../../bridge/host";
import { readDrawingColors } from "../../themeColors";
import type { DiagramRequest, DrawnDiagram } from "./diagramDrawer";

// Mermaid's default list; setting the list replaces it.
const MERMAID_SECURE_KEYS = [
  "secure",
  "securityLevel",
  "startOnLoad",
  "maxTextSize",
  "suppressErrorRendering",
  "maxEdges",
];

function mermaidConfig(): MermaidConfig {
  const theme = readDrawingColors();
  const { foreground, background, card, border, mutedForeground: muted, palette } = theme;
  const pieColors = Object.fromEntries(palette.map((color, index) => [`pie${index + 1}`, color]));
  return {
    startOnLoad: false,
    // Strict: label text is sanitised, click handlers are switched off, links cannot run script.
    securityLevel: "strict",
    // Labels are SVG text: HTML labels would keep the markup of a label (links, forms, buttons, styled boxes)
    // as elements of the page. The switches of single diagram types are deprecated and off by default.
    htmlLabels: false,
    // The keys a diagram's own directives cannot change: Mermaid's and the label switch.
    secure: [...MERMAID_SECURE_KEYS, "htmlLabels"],
    theme: "base",
    fontFamily: theme.fontUi,
    themeVariables: {
      darkMode: theme.dark,
      background,
      primaryColor: card,
      primaryTextColor: foreground,
      primaryBorderColor: border,
      secondaryColor: card,
      tertiaryColor: background,
      lineColor: muted,
      textColor: foreground,
      fontFamily: theme.fontUi,
      fontSize: "14px",
      ...pieColors,
    },
  };
}

/** The SVG markup of a diagram; rejects with Mermaid's error when the source does not parse. */
export async function renderDiagram(source: string): Promise<string> {
  const request: DiagramRequest = { source, config: mermaidConfig() };
  // The drawer's page answers the objects it makes itself.
  const drawn = (await invoke("host/draw_diagram", request)) as unknown as DrawnDiagram;
  if ("error" in drawn) throw new Error(drawn.error);
  return drawn.svg;
}
