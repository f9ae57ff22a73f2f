// The starting points the diagram panel offers. Each source is its lines joined by "\n", without a final
// line break; Mermaid reads the indentation of a mind map as its structure.
import type { TextKey } from "../i18n/translate";

export interface DiagramTemplate {
  key: "flowchart" | "sequence" | "mindmap" | "state" | "er" | "gantt" | "pie";
  labelKey: TextKey;
  source: string;
}

function lines(first: string, ...rest: string[]): string {
  return [first, ...rest.map((line) => (line.startsWith("  ") ? line : `  ${line}`))].join("\n");
}

export const DIAGRAM_TEMPLATES: readonly DiagramTemplate[] = [
  {
    key: "flowchart",
    labelKey: "visuals.tplFlowchart",
    source: lines("flowchart LR", "A[Start] --> B{Decision}", "B -->|Yes| C[Continue]", "B -->|No| D[Stop]"),
  },
  {
    key: "sequence",
    labelKey: "visuals.tplSequence",
    source: lines(
      "sequenceDiagram",
      "participant App",
      "participant API",
      "App->>API: Request",
      "API-->>App: Response",
    ),
  },
  {
    key: "mindmap",
    labelKey: "visuals.tplMindmap",
    source: lines("mindmap", "root((Topic))", "    Idea A", "      Detail", "    Idea B"),
  },
  {
    key: "state",
    labelKey: "visuals.tplState",
    source: lines("stateDiagram-v2", "[*] --> Draft", "Draft --> Review", "Review --> Done", "Done --> [*]"),
  },
  {
    key: "er",
    labelKey: "visuals.tplEr",
    source: lines("erDiagram", "USER ||--o{ WORKSPACE : owns", "WORKSPACE ||--o{ PAGE : contains"),
  },
  {
    key: "gantt",
    labelKey: "visuals.tplGantt",
    source: lines(
      "gantt",
      "dateFormat YYYY-MM-DD",
      "title Plan",
      "section Phase 1",
      "Design :a1, 2026-01-01, 7d",
      "Build  :after a1, 14d",
    ),
  },
  {
    key: "pie",
    labelKey: "visuals.tplPie",
    source: lines("pie showData", "title Share", '"A" : 45', '"B" : 30', '"C" : 25'),
  },
];

export const DEFAULT_DIAGRAM_SOURCE = DIAGRAM_TEMPLATES[0].source;

/** The rows of the source box: a line more than the text has, between 5 and 16. */
export function sourceRows(text: string): number {
  return Math.min(16, Math.max(5, text.split("\n").length + 1));
}
