// The fresh blocks that the slash menu and the block menu insert.
import { DEFAULT_CHART_JSON } from "../content/chartSpec";
import { DEFAULT_DIAGRAM_SOURCE } from "../content/diagramTemplates";
import type { PageBlock } from "../content/pageFile";

export const newHint = (): PageBlock => ({ type: "hint", props: { style: "info" } });
export const newDiagram = (): PageBlock => ({ type: "diagram", props: { source: DEFAULT_DIAGRAM_SOURCE } });
export const newChart = (): PageBlock => ({ type: "chart", props: { spec: DEFAULT_CHART_JSON } });
export const newHeading = (level: 1 | 2 | 3): PageBlock => ({ type: "heading", props: { level } });
export const newBlockOfType = (
  type: "paragraph" | "bulletListItem" | "numberedListItem" | "quote" | "codeBlock",
): PageBlock => ({ type });
