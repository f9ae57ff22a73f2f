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
