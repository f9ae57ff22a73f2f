import { createCodeBlockSpec } from "@blocknote/core";

// The package's code block, with plain text as the language of a new block.
export const codeBlockSpec = createCodeBlockSpec({ defaultLanguage: "text" });
