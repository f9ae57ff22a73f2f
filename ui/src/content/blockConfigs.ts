// The application's own blocks and inline content as the page format defines them: the type name, the props
// with their defaults and the kind of content. The editor's block views and the converters' plain specs are
// both made from these, so the two schemas read and write the same blocks.
import { DEFAULT_CHART_JSON } from "./chartSpec";
import { CODE_LANGUAGES } from "./codeLanguages";
import { DEFAULT_DIAGRAM_SOURCE } from "./diagramTemplates";
import { HINT_STYLES } from "./hintStyles";

export const hintBlockConfig = {
  type: "hint",
  propSchema: { style: { default: "info", values: HINT_STYLES } },
  content: "inline",
} as const;

export const diagramBlockConfig = {
  type: "diagram",
  propSchema: { source: { default: DEFAULT_DIAGRAM_SOURCE } },
  content: "none",
} as const;

export const chartBlockConfig = {
  type: "chart",
  propSchema: { spec: { default: DEFAULT_CHART_JSON } },
  content: "none",
} as const;

export const pageLinkConfig = {
  type: "pageLink",
  propSchema: { pageId: { default: "" }, label: { default: "" } },
  content: "none",
} as const;

/** The package's code block takes these: the application's languages, "text" for a block that names none. */
export const codeBlockOptions = { defaultLanguage: "text", supportedLanguages: CODE_LANGUAGES } as const;
