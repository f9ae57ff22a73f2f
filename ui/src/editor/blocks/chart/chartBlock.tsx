import { createReactBlockSpec } from "@blocknote/react";
import { ChartBlockView } from "./ChartBlockView";
import { chartBlockConfig } from "../../../content/blockConfigs";

// A chart drawn from the JSON chart spec it stores, edited as a table in the block's own panel.
export const chartBlockSpec = createReactBlockSpec(chartBlockConfig, {
  render: ({ block, editor }) => <ChartBlockView block={block} editor={editor} />,
})();
