import { createReactBlockSpec } from "@blocknote/react";
import { ChartBlockView } from "./ChartBlockView";
import { DEFAULT_CHART_JSON } from "../../../content/chartSpec";

// A chart drawn from the JSON chart spec it stores, edited as a table in the block's own panel.
export const chartBlockSpec = createReactBlockSpec(
  {
    type: "chart",
    propSchema: { spec: { default: DEFAULT_CHART_JSON } },
    content: "none",
  },
  { render: ({ block, editor }) => <ChartBlockView block={block} editor={editor} /> },
)();
