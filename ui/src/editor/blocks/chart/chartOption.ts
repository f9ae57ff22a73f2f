// Turns a chart spec into an ECharts option in the theme's current colours. Part of the lazily loaded chart
// module; it builds plain option objects and never touches ECharts itself, so it is tested without drawing.
import { readChartSpec, type ChartCell, type ChartSpec, type ChartType } from "../../../content/chartSpec";
import { readDrawingColors } from "../../themeColors";

export const CHART_TYPES: readonly { type: ChartType; label: string }[] = [
  { type: "bar", label: "Bar" },
  { type: "line", label: "Line" },
  { type: "area", label: "Area" },
  { type: "pie", label: "Pie" },
  { type: "scatter", label: "Scatter" },
];

const KNOWN_TYPES: ReadonlySet<string> = new Set(CHART_TYPES.map((entry) => entry.type));

/** The strict reader: a readable spec whose type is one of the five, or null. */
export function parseChartSpec(text: string): ChartSpec | null {
  const spec = readChartSpec(text);
  return spec !== null && KNOWN_TYPES.has(spec.type) ? spec : null;
}

/** A cell's value: numbers as they are, texts by their leading decimal number ("1,5" is 1.5), else 0. */
export function toNumber(cell: unknown): number {
  const value = typeof cell === "number" ? cell : parseFloat(String(cell ?? "").replace(",", "."));
  return Number.isFinite(value) ? value : 0;
}

const HTML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => HTML_ESCAPES[character]);
}

function labelOf(cell: ChartCell | undefined): string {
  return cell === undefined || cell === null ? "" : String(cell);
}

interface ScatterPoint {
  name?: string;
  value?: [number, number];
}

interface TooltipParams {
  data?: ScatterPoint;
  seriesName?: string;
}

function scatterTooltip(params: TooltipParams): string {
  const point = params.data ?? {};
  const [x, y] = point.value ?? [0, 0];
  const name = point.name ? `<b>${escapeHtml(point.name)}</b> · ` : "";
  return `${name}${escapeHtml(params.seriesName ?? "")}: (${x}, ${y})`;
}

export type ChartOption = Record<string, unknown>;

/** The ECharts option of a spec, coloured from the theme of this moment. */
export function buildOption(spec: ChartSpec): ChartOption {
  const theme = readDrawingColors();
  const { foreground, mutedForeground: muted, border, card, background, palette } = theme;

  const columns = spec.data.columns;
  const rows = spec.data.rows.map((row) => (Array.isArray(row) ? row : []));
  const seriesColumns = columns.slice(1);
  const options = spec.options ?? {};
  const stacked = options.stacked === true;
  let legendOn = options.legend !== false && seriesColumns.length > 1;

  const text = { color: muted, fontFamily: theme.fontUi, fontSize: 12 };
  const axis = {
    axisLine: { lineStyle: { color: border } },
    axisTick: { show: false },
    axisLabel: text,
    splitLine: { lineStyle: { color: border, opacity: 0.35 } },
  };
  const itemTrigger = spec.type === "pie" || spec.type === "scatter";
  const option: ChartOption = {
    color: [...palette],
    textStyle: text,
    tooltip: {
      trigger: itemTrigger ? "item" : "axis",
      backgroundColor: card,
      borderColor: border,
      textStyle: { color: foreground, fontFamily: theme.fontUi, fontSize: 12 },
    },
  };
  const legend = () =>
    legendOn
      ? { show: true, bottom: 0, textStyle: text, icon: "roundRect", itemWidth: 12, itemHeight: 8 }
      : { show: false };

  if (spec.type === "pie") {
    const k = Math.max(
      1,
      columns.findIndex((column) => labelOf(column) === options.valueColumn),
    );
    option.series = [
      {
        type: "pie",
        radius: ["38%", "72%"],
        data: rows.map((row) => ({ name: labelOf(row[0]), value: toNumber(row[k]) })),
        label: text,
        itemStyle: { borderColor: background, borderWidth: 2, borderRadius: 3 },
      },
    ];
  } else if (spec.type === "scatter") {
    legendOn = columns.length > 3 && options.legend !== false;
    const xName = options.xTitle || labelOf(columns[1]) || "x";
    option.tooltip = { ...(option.tooltip as object), formatter: scatterTooltip };
    option.xAxis = { type: "value", name: xName, nameLocation: "middle", nameGap: 26, nameTextStyle: text, ...axis };
    option.yAxis = { type: "value", name: options.yTitle || "", nameTextStyle: text, ...axis };
    option.series = columns.slice(2).map((column, index) => ({
      type: "scatter",
      name: labelOf(column),
      symbolSize: 10,
      itemStyle: { borderColor: background, borderWidth: 1 },
      data: rows.map((row) => ({ name: labelOf(row[0]), value: [toNumber(row[1]), toNumber(row[index + 2])] })),
    }));
  } else {
    option.xAxis = {
      type: "category",
      data: rows.map((row) => labelOf(row[0])),
      name: options.xTitle || "",
      nameTextStyle: text,
      ...axis,
      splitLine: { show: false },
    };
    option.yAxis = { type: "value", name: options.yTitle || "", nameTextStyle: text, ...axis };
    option.series = seriesColumns.map((column, index) => {
      const data = rows.map((row) => toNumber(row[index + 1]));
      if (spec.type === "bar") {
        return {
          type: "bar",
          name: labelOf(column),
          data,
          ...(stacked ? { stack: "total" } : {}),
          barMaxWidth: 36,
          itemStyle: stacked
            ? { borderRadius: 2, borderColor: background, borderWidth: 1 }
            : { borderRadius: [4, 4, 0, 0], borderWidth: 0 },
        };
      }
      const area = spec.type === "area";
      return {
        type: "line",
        name: labelOf(column),
        data,
        ...(area && stacked ? { stack: "total" } : {}),
        smooth: false,
        symbol: "circle",
        symbolSize: 7,
        lineStyle: { width: 2 },
        ...(area ? { areaStyle: { opacity: 0.22 } } : {}),
      };
    });
  }

  option.legend = legend();
  const bottom = spec.type === "scatter" ? (legendOn ? 52 : 30) : legendOn ? 34 : 8;
  option.grid = { left: 8, right: 12, top: 16, bottom, containLabel: true };
  return option;
}
