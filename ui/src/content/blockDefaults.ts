// The props a block starts with, read from the package's own block specs (and the page format's for the code
// block), so that a converter writes blocks whole, as the editor stores them, without a copy of the defaults.
import { defaultBlockSpecs, defaultProps } from "@blocknote/core";
import { codeBlockOptions } from "./blockConfigs";

type PropSchema = Readonly<Record<string, { default?: unknown }>>;

function defaultsOf(schema: PropSchema): Record<string, unknown> {
  const defaults: Record<string, unknown> = {};
  for (const [name, prop] of Object.entries(schema)) if (prop.default !== undefined) defaults[name] = prop.default;
  return defaults;
}

/** The package's blocks that the converters write, with the page format's code block. */
export type PackageBlockType = Exclude<keyof typeof defaultBlockSpecs, "codeBlock"> | "codeBlock";

/** A new object of the props a block of this type starts with. */
export function blockDefaults(type: PackageBlockType): Record<string, unknown> {
  if (type === "codeBlock") return { language: codeBlockOptions.defaultLanguage };
  return defaultsOf(defaultBlockSpecs[type].config.propSchema as PropSchema);
}

/** A new object of the colours and alignment that a block or a table cell starts with. */
export function styleDefaults(): Record<string, unknown> {
  return defaultsOf(defaultProps as PropSchema);
}
