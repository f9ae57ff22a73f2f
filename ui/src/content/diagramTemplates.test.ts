import { describe, expect, it } from "vitest";
import { DEFAULT_DIAGRAM_SOURCE, DIAGRAM_TEMPLATES, sourceRows } from "./diagramTemplates";

describe("DIAGRAM_TEMPLATES", () => {
  it("holds the seven templates in order, each source its lines indented under the first", () => {
    expect(DIAGRAM_TEMPLATES.map((template) => [template.key, template.labelKey, template.source])).toEqual([
      [
        "flowchart",
        "visuals.tplFlowchart",
        "flowchart LR\n  A[Start] --> B{Decision}\n  B -->|Yes| C[Continue]\n  B -->|No| D[Stop]",
      ],
      [
        "sequence",
        "visuals.tplSequence",
        "sequenceDiagram\n  participant App\n  participant API\n  App->>API: Request\n  API-->>App: Response",
      ],
      ["mindmap", "visuals.tplMindmap", "mindmap\n  root((Topic))\n    Idea A\n      Detail\n    Idea B"],
      [
        "state",
        "visuals.tplState",
        "stateDiagram-v2\n  [*] --> Draft\n  Draft --> Review\n  Review --> Done\n  Done --> [*]",
      ],
      ["er", "visuals.tplEr", "erDiagram\n  USER ||--o{ WORKSPACE : owns\n  WORKSPACE ||--o{ PAGE : contains"],
      [
        "gantt",
        "visuals.tplGantt",
        "gantt\n  dateFormat YYYY-MM-DD\n  title Plan\n  section Phase 1\n  Design :a1, 2026-01-01, 7d\n  Build  :after a1, 14d",
      ],
      ["pie", "visuals.tplPie", 'pie showData\n  title Share\n  "A" : 45\n  "B" : 30\n  "C" : 25'],
    ]);
    expect(DEFAULT_DIAGRAM_SOURCE).toBe(DIAGRAM_TEMPLATES[0].source);
  });
});

describe("sourceRows", () => {
  const cases: { name: string; text: string; rows: number }[] = [
    { name: "an empty text", text: "", rows: 5 },
    { name: "four lines", text: "a\nb\nc\nd", rows: 5 },
    { name: "six lines", text: "1\n2\n3\n4\n5\n6", rows: 7 },
    { name: "fifteen lines", text: Array(15).fill("x").join("\n"), rows: 16 },
    { name: "thirty lines", text: Array(30).fill("x").join("\n"), rows: 16 },
  ];
  it.each(cases)("$name gives $rows rows", ({ text, rows }) => {
    expect(sourceRows(text)).toBe(rows);
  });
});
