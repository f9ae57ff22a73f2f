// The chart spec: the JSON text a chart block stores, what reading it accepts, and the edits of the chart's
// table editor. Pure: the drawing lives in the lazily loaded chart module.
import type { TextKey } from "../i18n/translate";
import { isRecord } from "../lib/json";

export type ChartCell = string | number | null;

export interface ChartOptions {
  legend?: boolean;
  stacked?: boolean;
  valueColumn?: string;
  xTitle?: string;
  yTitle?: string;
}

export interface ChartSpec {
  type: string;
  data: { columns: ChartCell[]; rows: ChartCell[][] };
  options?: ChartOptions;
}

export type ChartType = "bar" | "line" | "area" | "pie" | "scatter";

export const CHART_TYPE_OPTIONS: readonly { type: ChartType; labelKey: TextKey }[] = [
  { type: "bar", labelKey: "visuals.typeBar" },
  { type: "line", labelKey: "visuals.typeLine" },
  { type: "area", labelKey: "visuals.typeArea" },
  { type: "pie", labelKey: "visuals.typePie" },
  { type: "scatter", labelKey: "visuals.typeScatter" },
];

export const DEFAULT_CHART_SPEC: ChartSpec = {
  type: "bar",
  data: {
    columns: ["Label", "Series A", "Series B"],
    rows: [
      ["Q1", 4, 2],
      ["Q2", 7, 4],
      ["Q3", 5, 6],
    ],
  },
  options: { legend: true },
};

export const DEFAULT_CHART_JSON = JSON.stringify(DEFAULT_CHART_SPEC, null, 2);

/** The chart spec of a block's text, or null when it is no JSON, has no type or lacks the columns or rows lists. */
export function readChartSpec(text: string): ChartSpec | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value) || typeof value.type !== "string" || value.type === "") return null;
  const data = value.data;
  if (!isRecord(data) || !Array.isArray(data.columns) || !Array.isArray(data.rows)) return null;
  return value as unknown as ChartSpec;
}

/** The name of a data column added after `columnCount` columns: "Series C" after three. */
export function nextSeriesName(columnCount: number): string {
  return `Series ${String.fromCharCode(64 + columnCount)}`;
}

export type ChartEdit =
  | { kind: "cell"; row: number; column: number; text: string }
  | { kind: "columnName"; column: number; text: string }
  | { kind: "addRow" }
  | { kind: "removeLastRow" }
  | { kind: "addSeries" }
  | { kind: "removeLastSeries" }
  | { kind: "type"; type: ChartType }
  | { kind: "legend"; on: boolean }
  | { kind: "stacked"; on: boolean }
  | { kind: "valueColumn"; name: string };

function rowsOf(spec: ChartSpec): ChartCell[][] {
  // Hand-written specs may hold a row that is no list; the editor treats it as an empty row.
  return spec.data.rows.map((row) => (Array.isArray(row) ? row : []));
}

/** A copy of the chart spec with one edit of the table editor applied; the input is left as it is. */
export function applyChartEdit(spec: ChartSpec, edit: ChartEdit): ChartSpec {
  const next = JSON.parse(JSON.stringify(spec)) as ChartSpec;
  const data = next.data;
  const options = () => (next.options = isRecord(next.options) ? next.options : {});
  switch (edit.kind) {
    case "cell": {
      data.rows = rowsOf(next);
      const row = data.rows[edit.row];
      if (!row) break;
      while (row.length < edit.column) row.push("");
      row[edit.column] = edit.text;
      break;
    }
    case "columnName":
      data.columns[edit.column] = edit.text;
      break;
    case "addRow":
      data.rows = [...rowsOf(next), ["", ...data.columns.slice(1).map(() => 0)]];
      break;
    case "removeLastRow":
      if (data.rows.length > 1) data.rows = data.rows.slice(0, -1);
      break;
    case "addSeries":
      data.rows = rowsOf(next).map((row) => {
        const cells = [...row];
        while (cells.length < data.columns.length) cells.push("");
        return [...cells, 0];
      });
      data.columns = [...data.columns, nextSeriesName(data.columns.length)];
      break;
    case "removeLastSeries":
      if (data.columns.length > 2) {
        const kept = data.columns.length - 1;
        data.columns = data.columns.slice(0, kept);
        data.rows = rowsOf(next).map((row) => row.slice(0, kept));
      }
      break;
    case "type":
      next.type = edit.type;
      break;
    case "legend":
      options().legend = edit.on;
      break;
    case "stacked":
      options().stacked = edit.on;
      break;
    case "valueColumn":
      options().valueColumn = edit.name;
      break;
    default: {
      const unknown: never = edit;
      throw new Error(`unknown chart edit ${JSON.stringify(unknown)}`);
    }
  }
  return next;
}

/** The text of a cell in the table editor: empty for a missing cell. */
export function cellText(cell: ChartCell | undefined): string {
  return cell === undefined || cell === null ? "" : String(cell);
}
