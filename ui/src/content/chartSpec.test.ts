import { describe, expect, it } from "vitest";
import {
  applyChartEdit,
  DEFAULT_CHART_JSON,
  DEFAULT_CHART_SPEC,
  readChartSpec,
  type ChartEdit,
  type ChartSpec,
} from "./chartSpec";

describe("the default chart", () => {
  it("is written indented, one array element a line, fields in their order", () => {
    expect(DEFAULT_CHART_JSON).toBe(
      [
        "{",
        '  "type": "bar",',
        '  "data": {',
        '    "columns": [',
        '      "Label",',
        '      "Series A",',
        '      "Series B"',
        "    ],",
        '    "rows": [',
        "      [",
        '        "Q1",',
        "        4,",
        "        2",
        "      ],",
        "      [",
        '        "Q2",',
        "        7,",
        "        4",
        "      ],",
        "      [",
        '        "Q3",',
        "        5,",
        "        6",
        "      ]",
        "    ]",
        "  },",
        '  "options": {',
        '    "legend": true',
        "  }",
        "}",
      ].join("\n"),
    );
  });
});

describe("readChartSpec", () => {
  const cases: { name: string; text: string; accepted: boolean }[] = [
    { name: "the default", text: DEFAULT_CHART_JSON, accepted: true },
    { name: "any type text", text: '{"type":"donut","data":{"columns":[],"rows":[]}}', accepted: true },
    { name: "not JSON", text: "bar: Q1 4", accepted: false },
    { name: "no type", text: '{"data":{"columns":[],"rows":[]}}', accepted: false },
    { name: "an empty type", text: '{"type":"","data":{"columns":[],"rows":[]}}', accepted: false },
    { name: "columns that are no list", text: '{"type":"bar","data":{"columns":"A","rows":[]}}', accepted: false },
    { name: "no rows", text: '{"type":"bar","data":{"columns":[]}}', accepted: false },
    { name: "no data", text: '{"type":"bar"}', accepted: false },
    { name: "a JSON text", text: '"bar"', accepted: false },
    { name: "null", text: "null", accepted: false },
  ];
  it.each(cases)("$name", ({ text, accepted }) => {
    expect(readChartSpec(text) !== null).toBe(accepted);
  });
});

describe("applyChartEdit", () => {
  const base = DEFAULT_CHART_SPEC;
  const cases: {
    name: string;
    spec?: ChartSpec;
    edit: ChartEdit;
    columns?: unknown[];
    rows?: unknown[][];
    type?: string;
    options?: object;
  }[] = [
    {
      name: "a cell takes the typed text",
      edit: { kind: "cell", row: 1, column: 2, text: "4,5" },
      rows: [
        ["Q1", 4, 2],
        ["Q2", 7, "4,5"],
        ["Q3", 5, 6],
      ],
    },
    {
      name: "a cell beyond a short row",
      spec: { type: "bar", data: { columns: ["L", "A", "B"], rows: [["x"]] } },
      edit: { kind: "cell", row: 0, column: 2, text: "9" },
      rows: [["x", "", "9"]],
    },
    {
      name: "a column name",
      edit: { kind: "columnName", column: 1, text: "Revenue" },
      columns: ["Label", "Revenue", "Series B"],
    },
    {
      name: "a new row has an empty label and zeros",
      edit: { kind: "addRow" },
      rows: [
        ["Q1", 4, 2],
        ["Q2", 7, 4],
        ["Q3", 5, 6],
        ["", 0, 0],
      ],
    },
    {
      name: "the last row goes",
      edit: { kind: "removeLastRow" },
      rows: [
        ["Q1", 4, 2],
        ["Q2", 7, 4],
      ],
    },
    {
      name: "the only row stays",
      spec: { type: "bar", data: { columns: ["L", "A"], rows: [["x", 1]] } },
      edit: { kind: "removeLastRow" },
      rows: [["x", 1]],
    },
    {
      name: "a new series is named after the column count",
      edit: { kind: "addSeries" },
      columns: ["Label", "Series A", "Series B", "Series C"],
      rows: [
        ["Q1", 4, 2, 0],
        ["Q2", 7, 4, 0],
        ["Q3", 5, 6, 0],
      ],
    },
    {
      name: "a new series after a short row lands in its own column",
      spec: { type: "bar", data: { columns: ["L", "A", "B", "C"], rows: [["x", 1]] } },
      edit: { kind: "addSeries" },
      columns: ["L", "A", "B", "C", "Series D"],
      rows: [["x", 1, "", "", 0]],
    },
    {
      name: "the last series goes with its cells",
      edit: { kind: "removeLastSeries" },
      columns: ["Label", "Series A"],
      rows: [
        ["Q1", 4],
        ["Q2", 7],
        ["Q3", 5],
      ],
    },
    {
      name: "two columns stay",
      spec: { type: "bar", data: { columns: ["L", "A"], rows: [["x", 1]] } },
      edit: { kind: "removeLastSeries" },
      columns: ["L", "A"],
      rows: [["x", 1]],
    },
    { name: "the type", edit: { kind: "type", type: "pie" }, type: "pie", options: { legend: true } },
    { name: "the legend", edit: { kind: "legend", on: false }, options: { legend: false } },
    {
      name: "stacking keeps the legend",
      edit: { kind: "stacked", on: true },
      options: { legend: true, stacked: true },
    },
    {
      name: "the pie's values",
      edit: { kind: "valueColumn", name: "Series B" },
      options: { legend: true, valueColumn: "Series B" },
    },
    {
      name: "an option on a spec without options",
      spec: { type: "bar", data: { columns: ["L", "A"], rows: [["x", 1]] } },
      edit: { kind: "legend", on: true },
      options: { legend: true },
    },
  ];
  it.each(cases)("$name", ({ spec, edit, columns, rows, type, options }) => {
    const input = spec ?? base;
    const before = JSON.stringify(input);
    const result = applyChartEdit(input, edit);
    expect(JSON.stringify(input), "the input is left as it is").toBe(before);
    if (columns) expect(result.data.columns).toEqual(columns);
    if (rows) expect(result.data.rows).toEqual(rows);
    expect(result.type).toBe(type ?? input.type);
    if (options) expect(result.options).toEqual(options);
  });
});
