// Draws Mermaid text as SVG markup in the theme's current colours. Mermaid is a chunk of its own, loaded at
// the first diagram, and is configured anew before every drawing because the theme may have changed since.
import type { Mermaid } from "mermaid";
import { readDrawingColors } from "../../themeColors";
import { labelsAsText } from "./labelsAsText";

let mermaidLoad: Promise<Mermaid> | null = null;

export function loadMermaid(): Promise<Mermaid> {
  mermaidLoad ??= import("mermaid").then((module) => module.default);
  return mermaidLoad;
}

// Render ids must be unique in the document while Mermaid works, so they keep rising for the page's life.
let renderCount = 0;

function nextRenderId(): string {
  renderCount += 1;
  return `lv-mmd-${renderCount}`;
}

// Mermaid's default list; setting the list replaces it.
const MERMAID_SECURE_KEYS = [
  "secure",
  "securityLevel",
  "startOnLoad",
  "maxTextSize",
  "suppressErrorRendering",
  "maxEdges",
];

/** The SVG markup of a diagram; rejects with Mermaid's error when the source does not parse. */
export async function renderDiagram(source: string): Promise<string> {
  const mermaid = await loadMermaid();
  const theme = readDrawingColors();
  const { foreground, background, card, border, mutedForeground: muted, palette } = theme;
  const pieColors = Object.fromEntries(palette.map((color, index) => [`pie${index + 1}`, color]));
  mermaid.initialize({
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
  });
  await mermaid.parse(source);
  let { svg } = await mermaid.render(nextRenderId(), source);
  // Mermaid now and then hands back an SVG without any drawing in it; a second try with a fresh id draws.
  if (!svg.includes("<g")) ({ svg } = await mermaid.render(nextRenderId(), source));
  return labelsAsText(svg);
}
