import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_CHART_SPEC, type ChartSpec } from "../../../content/chartSpec";
import { PALETTE_DARK, PALETTE_LIGHT } from "../../themeColors";
import { buildOption, parseChartSpec, toNumber } from "./chartOption";

// jsdom has no canvas, so normalizeColor hands colours back unchanged and the options show the tokens as read.
type Option = Record<string, any>;

function spec(
  type: string,
  columns: (string | number | null)[],
  rows: (string | number | null)[][],
  options?: ChartSpec["options"],
): ChartSpec {
  return { type, data: { columns, rows }, ...(options ? { options } : {}) };
}

const threeColumns = (type: string, options?: ChartSpec["options"]) =>
  spec(
    type,
    ["Label", "Series A", "Series B"],
    [
      ["Q1", 4, 2],
      ["Q2", "7", "4,5"],
    ],
    options,
  );

afterEach(() => {
  document.body.innerHTML = "";
});

describe("toNumber", () => {
  const cases: { cell: unknown; expected: number }[] = [
    { cell: 3, expected: 3 },
    { cell: -2.5, expected: -2.5 },
    { cell: "3,25", expected: 3.25 },
    { cell: "1,5,7", expected: 1.5 },
    { cell: "12 apples", expected: 12 },
    { cell: " 4", expected: 4 },
    { cell: "abc", expected: 0 },
    { cell: "", expected: 0 },
    { cell: null, expected: 0 },
    { cell: undefined, expected: 0 },
    { cell: "Infinity", expected: 0 },
    { cell: Number.NaN, expected: 0 },
    { cell: "1e3", expected: 1000 },
  ];
  it.each(cases)("$cell gives $expected", ({ cell, expected }) => {
    expect(toNumber(cell)).toBe(expected);
  });
});

describe("parseChartSpec", () => {
  const valid = JSON.stringify(DEFAULT_CHART_SPEC);
  const cases: { name: string; text: string; accepted: boolean }[] = [
    { name: "the default spec", text: valid, accepted: true },
    {
      name: "each of the five types",
      text: JSON.stringify({ ...DEFAULT_CHART_SPEC, type: "scatter" }),
      accepted: true,
    },
    { name: "an unknown type", text: JSON.stringify({ ...DEFAULT_CHART_SPEC, type: "donut" }), accepted: false },
    { name: "no type", text: JSON.stringify({ data: DEFAULT_CHART_SPEC.data }), accepted: false },
    { name: "not JSON", text: "{type: bar", accepted: false },
    { name: "a list", text: "[1, 2]", accepted: false },
    {
      name: "rows that are no list",
      text: JSON.stringify({ type: "bar", data: { columns: [], rows: {} } }),
      accepted: false,
    },
    { name: "no data", text: JSON.stringify({ type: "bar" }), accepted: false },
  ];
  it.each(cases)("$name", ({ text, accepted }) => {
    expect(parseChartSpec(text) !== null).toBe(accepted);
  });
});

describe("buildOption", () => {
  describe("parts every option has", () => {
    it("colours, text style and tooltip come from the theme, the palette from the mode", () => {
      const option: Option = buildOption(threeColumns("bar"));
      expect(option.color).toEqual(PALETTE_LIGHT);
      expect(option.textStyle).toEqual({ color: "#a8a29e", fontFamily: "Inter, sans-serif", fontSize: 12 });
      expect(option.tooltip).toEqual({
        trigger: "axis",
        backgroundColor: "#292524",
        borderColor: "#44403c",
        textStyle: { color: "#e7e5e4", fontFamily: "Inter, sans-serif", fontSize: 12 },
      });
      expect(option.legend).toEqual({
        show: true,
        bottom: 0,
        textStyle: option.textStyle,
        icon: "roundRect",
        itemWidth: 12,
        itemHeight: 8,
      });
      expect(option.grid).toEqual({ left: 8, right: 12, top: 16, bottom: 34, containLabel: true });
    });

    it("reads the tokens of the application's root element and its dark class", () => {
      const root = document.createElement("div");
      root.className = "app dark";
      root.style.setProperty("--muted-foreground", " rgb(1, 2, 3) ");
      root.style.setProperty("--font-ui", "Lato");
      document.body.append(root);
      const option: Option = buildOption(threeColumns("line"));
      expect(option.color).toEqual(PALETTE_DARK);
      expect(option.textStyle).toEqual({ color: "rgb(1, 2, 3)", fontFamily: "Lato", fontSize: 12 });
    });
  });

  describe("legend and grid", () => {
    const cases: { name: string; spec: ChartSpec; legend: boolean; bottom: number }[] = [
      { name: "two series show the legend", spec: threeColumns("bar"), legend: true, bottom: 34 },
      { name: "legend turned off", spec: threeColumns("bar", { legend: false }), legend: false, bottom: 8 },
      { name: "one series shows none", spec: spec("line", ["Label", "Only"], [["a", 1]]), legend: false, bottom: 8 },
      {
        name: "pie with one series shows none",
        spec: spec("pie", ["Label", "Only"], [["a", 1]]),
        legend: false,
        bottom: 8,
      },
      {
        name: "scatter with one series",
        spec: spec("scatter", ["Label", "X", "Y1"], [["p", 1, 2]]),
        legend: false,
        bottom: 30,
      },
      {
        name: "scatter with two series",
        spec: spec("scatter", ["Label", "X", "Y1", "Y2"], [["p", 1, 2, 3]]),
        legend: true,
        bottom: 52,
      },
      {
        name: "scatter with the legend off",
        spec: spec("scatter", ["Label", "X", "Y1", "Y2"], [["p", 1, 2, 3]], { legend: false }),
        legend: false,
        bottom: 30,
      },
    ];
    it.each(cases)("$name", ({ spec: chart, legend, bottom }) => {
      const option: Option = buildOption(chart);
      expect(option.legend.show).toBe(legend);
      expect(option.grid.bottom).toBe(bottom);
    });
  });

  describe("bar, line and area", () => {
    it("draw a category axis of the labels and one series per data column", () => {
      const option: Option = buildOption(threeColumns("bar", { xTitle: "Quarter", yTitle: "Sales" }));
      expect(option.xAxis).toMatchObject({
        type: "category",
        data: ["Q1", "Q2"],
        name: "Quarter",
        splitLine: { show: false },
      });
      expect(option.yAxis).toMatchObject({
        type: "value",
        name: "Sales",
        splitLine: { lineStyle: { color: "#44403c", opacity: 0.35 } },
      });
      expect(option.series.map((series: Option) => [series.name, series.data])).toEqual([
        ["Series A", [4, 7]],
        ["Series B", [2, 4.5]],
      ]);
    });

    const cases: { name: string; spec: ChartSpec; series: Option }[] = [
      {
        name: "bar",
        spec: threeColumns("bar"),
        series: { type: "bar", barMaxWidth: 36, itemStyle: { borderRadius: [4, 4, 0, 0], borderWidth: 0 } },
      },
      {
        name: "stacked bar",
        spec: threeColumns("bar", { stacked: true }),
        series: { type: "bar", stack: "total", itemStyle: { borderRadius: 2, borderColor: "#1c1917", borderWidth: 1 } },
      },
      {
        name: "line",
        spec: threeColumns("line", { stacked: true }),
        series: { type: "line", smooth: false, symbol: "circle", symbolSize: 7, lineStyle: { width: 2 } },
      },
      { name: "area", spec: threeColumns("area"), series: { type: "line", areaStyle: { opacity: 0.22 } } },
      { name: "stacked area", spec: threeColumns("area", { stacked: true }), series: { type: "line", stack: "total" } },
      { name: "an unknown type draws lines", spec: threeColumns("donut"), series: { type: "line", symbolSize: 7 } },
    ];
    it.each(cases)("$name", ({ spec: chart, series }) => {
      const option: Option = buildOption(chart);
      expect(option.series[0]).toMatchObject(series);
      const stacked = chart.options?.stacked === true && (chart.type === "bar" || chart.type === "area");
      expect("stack" in option.series[0]).toBe(stacked);
      expect("areaStyle" in option.series[0]).toBe(chart.type === "area");
    });
  });

  describe("pie", () => {
    const cases: { name: string; valueColumn?: string; values: number[] }[] = [
      { name: "the first data column by default", values: [4, 7] },
      { name: "the chosen column", valueColumn: "Series B", values: [2, 4.5] },
      { name: "a name no column has", valueColumn: "Nope", values: [4, 7] },
      { name: "the label column's name", valueColumn: "Label", values: [4, 7] },
    ];
    it.each(cases)("takes its slices from $name", ({ valueColumn, values }) => {
      const option: Option = buildOption(threeColumns("pie", valueColumn === undefined ? {} : { valueColumn }));
      expect(option.series).toHaveLength(1);
      expect(option.series[0]).toMatchObject({
        type: "pie",
        radius: ["38%", "72%"],
        itemStyle: { borderColor: "#1c1917", borderWidth: 2, borderRadius: 3 },
      });
      expect(option.series[0].data).toEqual([
        { name: "Q1", value: values[0] },
        { name: "Q2", value: values[1] },
      ]);
      expect(option.tooltip.trigger).toBe("item");
      expect(option.xAxis).toBeUndefined();
    });
  });

  describe("scatter", () => {
    const chart = spec(
      "scatter",
      ["Label", "X", "Y1", "Y2"],
      [
        ["p1", 1, 2, 3],
        [null, "4", "5", "x"],
      ],
    );

    it("pairs the first data column with each further one", () => {
      const option: Option = buildOption(chart);
      expect(option.series.map((series: Option) => [series.type, series.name, series.symbolSize])).toEqual([
        ["scatter", "Y1", 10],
        ["scatter", "Y2", 10],
      ]);
      expect(option.series[1].data).toEqual([
        { name: "p1", value: [1, 3] },
        { name: "", value: [4, 0] },
      ]);
      expect(option.tooltip.trigger).toBe("item");
    });

    const axes: { name: string; chart: ChartSpec; x: string; y: string }[] = [
      { name: "the first data column names the x axis", chart, x: "X", y: "" },
      {
        name: "titles win",
        chart: { ...chart, options: { xTitle: "Width", yTitle: "Height" } },
        x: "Width",
        y: "Height",
      },
      { name: "without data columns the x axis is x", chart: spec("scatter", ["Label"], []), x: "x", y: "" },
    ];
    it.each(axes)("$name", ({ chart: scatter, x, y }) => {
      const option: Option = buildOption(scatter);
      expect(option.xAxis).toMatchObject({ type: "value", name: x, nameLocation: "middle", nameGap: 26 });
      expect(option.yAxis).toMatchObject({ type: "value", name: y });
    });

    const tooltips: { name: string; params: Option; expected: string }[] = [
      {
        name: "a named point",
        params: { seriesName: "Y1", data: { name: "p1", value: [1, 2] } },
        expected: "<b>p1</b> · Y1: (1, 2)",
      },
      {
        name: "a point without a name",
        params: { seriesName: "Y1", data: { name: "", value: [4, 5] } },
        expected: "Y1: (4, 5)",
      },
      {
        name: "names are escaped",
        params: { seriesName: `<img src=x onerror="alert(1)">`, data: { name: "a&b<script>", value: [0, 0] } },
        expected: "<b>a&amp;b&lt;script&gt;</b> · &lt;img src=x onerror=&quot;alert(1)&quot;&gt;: (0, 0)",
      },
    ];
    it.each(tooltips)("tooltip of $name", ({ params, expected }) => {
      const option: Option = buildOption(chart);
      expect(option.tooltip.formatter(params)).toBe(expected);
    });
  });
});
