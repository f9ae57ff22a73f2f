import { createReactBlockSpec } from "@blocknote/react";
import { DiagramBlockView } from "./DiagramBlockView";
import { DEFAULT_DIAGRAM_SOURCE } from "../../../content/diagramTemplates";

// A Mermaid diagram: its text is the only prop and is edited in the block's own panel, not in place.
export const diagramBlockSpec = createReactBlockSpec(
  {
    type: "diagram",
    propSchema: { source: { default: DEFAULT_DIAGRAM_SOURCE } },
    content: "none",
  },
  { render: ({ block, editor }) => <DiagramBlockView block={block} editor={editor} /> },
)();
