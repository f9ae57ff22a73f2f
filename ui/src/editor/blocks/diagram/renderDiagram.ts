// Draws Mermaid text as SVG markup in the theme's current colours. Mermaid runs in a hidden frame of its own
// (see diagramFrame.ts), loaded at the first diagram, and is configured anew before every drawing because the
// theme may have changed since.
import type { MermaidConfig } from "mermaid";
import { readDrawingColors } from "../../themeColors";
import type { DiagramDrawer, DiagramFrameWindow } from "./diagramFrame";

// The frame's page, beside the editor's own; the development server serves it from the same folder.
const FRAME_PAGE = "diagram-frame.html";

let drawerLoad: Promise<DiagramDrawer> | null = null;

/** The frame's drawer, its frame added to the page at the first call. */
export function loadDrawer(): Promise<DiagramDrawer> {
  drawerLoad ??= new Promise<DiagramDrawer>((resolve, reject) => {
    const frame = document.createElement("iframe");
    frame.className = "lv-diagram-frame";
    frame.tabIndex = -1;
    frame.setAttribute("aria-hidden", "true");
    frame.addEventListener(
      "load",
      () => {
        // The frame's scripts have run by its load event.
        const drawer = (frame.contentWindow as DiagramFrameWindow | null)?.diagramDrawer;
        if (drawer) resolve(drawer);
        else reject(new Error("The diagram drawer did not load."));
      },
      { once: true },
    );
    frame.src = new URL(FRAME_PAGE, document.baseURI).href;
    document.body.append(frame);
  });
  return drawerLoad;
}

// Render ids must be unique in the page while Mermaid works, so they keep rising for the page's life.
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
  const drawer = await loadDrawer();
  const drawn = await drawer.draw(source, mermaidConfig(), nextRenderId);
  if ("error" in drawn) throw new Error(drawn.error);
  return drawn.svg;
}
