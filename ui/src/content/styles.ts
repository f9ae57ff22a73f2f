import { createStyleSpec } from "@blocknote/core";

// Superscript and subscript are boolean marks drawn as the HTML elements of the same meaning, so copied text
// keeps them in other programs too.
function wrapIn(tag: "sup" | "sub") {
  return () => {
    const dom = document.createElement(tag);
    return { dom, contentDOM: dom };
  };
}

export const superscriptStyleSpec = createStyleSpec(
  { type: "superscript", propSchema: "boolean" },
  {
    render: wrapIn("sup"),
    toExternalHTML: wrapIn("sup"),
    parse: (element) => (element.tagName === "SUP" ? true : undefined),
  },
);

export const subscriptStyleSpec = createStyleSpec(
  { type: "subscript", propSchema: "boolean" },
  {
    render: wrapIn("sub"),
    toExternalHTML: wrapIn("sub"),
    parse: (element) => (element.tagName === "SUB" ? true : undefined),
  },
);
