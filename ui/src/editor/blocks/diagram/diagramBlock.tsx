import { createReactBlockSpec } from "@blocknote/react";
import { DiagramBlockView } from "./DiagramBlockView";
import { diagramBlockConfig } from "../../../content/blockConfigs";

// A Mermaid diagram: its text is the only prop and is edited in the block's own panel, not in place.
export const diagramBlockSpec = createReactBlockSpec(diagramBlockConfig, {
  render: ({ block, editor }) => <DiagramBlockView block={block} editor={editor} />,
})();
