// The chart module, loaded as a file of its own on the first chart: ECharts with only the parts the five
// chart types need, drawn as SVG, and the option builder.
import * as echarts from "echarts/core";
import { BarChart, LineChart, PieChart, ScatterChart } from "echarts/charts";
import { GridComponent, LegendComponent, TooltipComponent } from "echarts/components";
import { SVGRenderer } from "echarts/renderers";

echarts.use([
  BarChart,
  LineChart,
  PieChart,
  ScatterChart,
  GridComponent,
  LegendComponent,
  TooltipComponent,
  SVGRenderer,
]);

export { echarts };
export { buildOption, CHART_TYPES, parseChartSpec, toNumber } from "./chartOption";
export { DEFAULT_CHART_SPEC } from "../../../content/chartSpec";

export type Chart = ReturnType<typeof echarts.init>;

const WHEEL_EVENTS: ReadonlySet<string> = new Set(["wheel", "mousewheel"]);

/**
 * A chart drawn as SVG into `host` at the given size, so that ECharts never measures the host. ECharts listens
 * to the wheel on every chart, for a zoom these charts do not have; in WebKit each wheel listener added to or
 * removed from the page lays out the whole page again (for the regions that take the wheel), which on a long
 * page takes most of a second. The chart is made without them.
 */
export function initChart(host: HTMLElement, size: { width: number; height: number }): Chart {
  const target = EventTarget.prototype;
  const listen = target.addEventListener;
  target.addEventListener = function (this: EventTarget, type: string, ...rest: [never, never?]) {
    if (!WHEEL_EVENTS.has(type)) listen.call(this, type, ...rest);
  };
  try {
    return echarts.init(host, null, { renderer: "svg", ...size });
  } finally {
    target.addEventListener = listen;
  }
}
