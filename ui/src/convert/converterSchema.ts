// The schema the converters run on: the page format's blocks, inline content and styles without the editor's
// views. The package's HTML and Markdown readers take their parse rules from the same configs as the
// editor's specs, so both schemas read the same blocks; its writers only need plain elements. The Markdown
// export replaces hints, diagrams, charts and most page links before the writer sees them; a page link left
// inside a table cell is written as its label.
import {
  BlockNoteSchema,
  createBlockSpec,
  createCodeBlockSpec,
  createInlineContentSpec,
  defaultBlockSpecs,
  defaultInlineContentSpecs,
  defaultStyleSpecs,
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
import { subscriptStyleSpec, superscriptStyleSpec } from "../content/styles";

function emptyElement() {
  return { dom: document.createElement("div") };
}

export const converterSchema = BlockNoteSchema.create({
  blockSpecs: {
    ...defaultBlockSpecs,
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
  inlineContentSpecs: {
    ...defaultInlineContentSpecs,
    pageLink: createInlineContentSpec(pageLinkConfig, {
      render: (link) => {
        const dom = document.createElement("span");
        dom.textContent = link.props.label;
        return { dom };
      },
    }),
  },
  styleSpecs: {
    ...defaultStyleSpecs,
    superscript: superscriptStyleSpec,
    subscript: subscriptStyleSpec,
  },
});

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
