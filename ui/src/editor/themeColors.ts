// The theme's colours for drawings made outside CSS. Mermaid and ECharts take colours as values, not as CSS
// variables, and neither reads the oklch notation the theme's tokens are written in, so every colour is read
// from the computed style and converted to rgb() before it reaches them.

export interface ThemeColors {
  background: string;
  foreground: string;
  mutedForeground: string;
  border: string;
  card: string;
  fontUi: string;
  dark: boolean;
}

export const PALETTE_LIGHT: readonly string[] = [
  "#2a78d6",
  "#eb6834",
  "#1baf7a",
  "#eda100",
  "#e87ba4",
  "#008300",
  "#4a3aa7",
  "#e34948",
];

export const PALETTE_DARK: readonly string[] = [
  "#3987e5",
  "#d95926",
  "#199e70",
  "#c98500",
  "#d55181",
  "#008300",
  "#9085e9",
  "#e66767",
];

export function chartPalette(dark: boolean): readonly string[] {
  return dark ? PALETTE_DARK : PALETTE_LIGHT;
}

function themeElement(): Element {
  return document.querySelector(".app") ?? document.documentElement;
}

/** The colour tokens of the application's root element, each with its fallback when it is not set. */
export function readThemeColors(): ThemeColors {
  const element = themeElement();
  const style = getComputedStyle(element);
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    background: read("--background", "#1c1917"),
    foreground: read("--foreground", "#e7e5e4"),
    mutedForeground: read("--muted-foreground", "#a8a29e"),
    border: read("--border", "#44403c"),
    card: read("--card", "#292524"),
    fontUi: read("--font-ui", "Inter, sans-serif"),
    dark: element.classList.contains("dark"),
  };
}

// One pixel of a canvas converts any colour the web view understands; it is made once and kept.
let pixel: CanvasRenderingContext2D | null | undefined;

function pixelContext(): CanvasRenderingContext2D | null {
  if (pixel === undefined) {
    try {
      const canvas = document.createElement("canvas");
      canvas.width = 1;
      canvas.height = 1;
      pixel = canvas.getContext("2d", { willReadFrequently: true });
    } catch {
      pixel = null;
    }
  }
  return pixel;
}

/** The colours a drawing is made in: the theme's tokens in rgb() notation, and the palette of its series. */
export interface DrawingColors {
  foreground: string;
  mutedForeground: string;
  border: string;
  card: string;
  background: string;
  palette: readonly string[];
  fontUi: string;
  dark: boolean;
}

// The colours as last read, with what they were read under. Reading the computed style brings the style of
// the whole page up to date; between two drawings, with the page changed by the first, that costs hundreds of
// milliseconds on a long page, while the theme lives in a few attributes that cost nothing to read.
let drawingColors: { element: Element; key: string; colors: DrawingColors } | null = null;

function themeKey(element: Element): string {
  const { documentElement, body } = document;
  return [documentElement.className, body.className, element.className, element.getAttribute("style")].join("\n");
}

/** The colours a drawing is made in now, read again only when the theme's classes or the root's style changed. */
export function readDrawingColors(): DrawingColors {
  const element = themeElement();
  const key = themeKey(element);
  if (drawingColors?.element !== element || drawingColors.key !== key) {
    drawingColors = { element, key, colors: computeDrawingColors() };
  }
  return drawingColors.colors;
}

function computeDrawingColors(): DrawingColors {
  const theme = readThemeColors();
  return {
    foreground: normalizeColor(theme.foreground),
    mutedForeground: normalizeColor(theme.mutedForeground),
    border: normalizeColor(theme.border),
    card: normalizeColor(theme.card),
    background: normalizeColor(theme.background),
    palette: chartPalette(theme.dark),
    fontUi: theme.fontUi,
    dark: theme.dark,
  };
}

/** A CSS colour in rgb() notation, its alpha dropped; a text that is no colour gives black. */
export function normalizeColor(color: string): string {
  const context = pixelContext();
  if (!context) return color;
  try {
    // A colour the canvas cannot parse leaves the fill as it was, so start from black.
    context.fillStyle = "#000";
    context.fillStyle = color;
    context.clearRect(0, 0, 1, 1);
    context.fillRect(0, 0, 1, 1);
    const [red, green, blue] = context.getImageData(0, 0, 1, 1).data;
    return `rgb(${red}, ${green}, ${blue})`;
  } catch {
    return color;
  }
}

// The colour mode and preset sit in the body's and the root element's classes, zoom, font and accent in the
// root element's style: a change of any of them changes what a drawing should look like.
const listeners = new Set<() => void>();
let watching = false;

function watchTheme(): void {
  watching = true;
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  new MutationObserver(notify).observe(document.body, { attributes: true, attributeFilter: ["class"] });
  const root = document.querySelector(".app");
  if (root) new MutationObserver(notify).observe(root, { attributes: true, attributeFilter: ["style", "class"] });
}

/** Calls the listener on every change of the theme; the answer ends the subscription. */
export function onThemeChange(listener: () => void): () => void {
  if (!watching) watchTheme();
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
