import { createCodeBlockSpec } from "@blocknote/core";
import { codeBlockOptions } from "../../../content/blockConfigs";
import { isCodeLanguageId } from "../../../content/codeLanguages";
import "./codeBlock.css";

const packageSpec = createCodeBlockSpec(codeBlockOptions);
const packageRender = packageSpec.implementation.render!;

/**
 * The package's code block with the application's languages. The package draws a language select of its own
 * (hidden here; the overlay replaces it) and throws while drawing a block whose stored language is not a key of
 * the table, such as "py" in a file written by hand: such a block is drawn with the select on plain text and
 * keeps its stored language.
 */
export const codeBlockSpec: typeof packageSpec = {
  ...packageSpec,
  implementation: {
    ...packageSpec.implementation,
    render(block, editor) {
      const known = isCodeLanguageId(block.props.language);
      const drawn = known ? block : { ...block, props: { ...block.props, language: "text" } };
      return packageRender.call(this, drawn, editor);
    },
  },
};
