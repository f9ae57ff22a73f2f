// The schema the converters run on: the page format's schema (content/pageSchema.ts) without the editor's
// views. The package's HTML and Markdown readers take their parse rules from the same configs as the
// editor's specs, so both schemas read the same blocks; its writers only need plain elements. The Markdown
// export replaces hints, diagrams, charts and most page links before the writer sees them; a page link left
// inside a table cell is written as its label.
import {
  createBlockSpec,
  createCodeBlockSpec,
  createInlineContentSpec,
  type BlockNoteEditor,
  type PartialBlock,
} from "@blocknote/core";
import {
  chartBlockConfig,
  codeBlockOptions,
  diagramBlockConfig,
  hintBlockConfig,
  pageLinkConfig,
} from "../content/blockConfigs";
import { createPageSchema } from "../content/pageSchema";

function emptyElement() {
  return { dom: document.createElement("div") };
}

export const converterSchema = createPageSchema(
  {
    codeBlock: createCodeBlockSpec(codeBlockOptions),
    hint: createBlockSpec(hintBlockConfig, {
      render: () => {
        const dom = document.createElement("div");
        return { dom, contentDOM: dom };
      },
    })(),
    diagram: createBlockSpec(diagramBlockConfig, { render: emptyElement })(),
    chart: createBlockSpec(chartBlockConfig, { render: emptyElement })(),
  },
  {
    pageLink: createInlineContentSpec(pageLinkConfig, {
      render: (link) => {
        const dom = document.createElement("span");
        dom.textContent = link.props.label;
        return { dom };
      },
    }),
  },
);

type ConverterSchema = typeof converterSchema;
export type ConverterEditor = BlockNoteEditor<
  ConverterSchema["blockSchema"],
  ConverterSchema["inlineContentSchema"],
  ConverterSchema["styleSchema"]
>;
export type ConverterPartialBlock = PartialBlock<
  ConverterSchema["blockSchema"],
  ConverterSchema["inlineContentSchema"],
  ConverterSchema["styleSchema"]
>;
