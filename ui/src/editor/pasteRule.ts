// What a paste into the editor becomes. Text that looks like Markdown follows the paste setting; content
// copied inside an editor of this kind keeps its own form unless it carries a fenced code block; code
// blocks always take the text as it is.
import { looksLikeMarkdown } from "../convert/looksLikeMarkdown";
import type { MdPasteBehavior } from "../lib/appSettings";

/** What the clipboard holds, as far as the rule looks at it. */
export interface PasteInput {
  text: string;
  html: string;
  types: readonly string[];
  /** The block of the text cursor is a code block. */
  inCodeBlock: boolean;
  mdPaste: MdPasteBehavior | string;
}

/** The package's own handling, the Markdown conversion, plain paragraphs, or the question which of the two. */
export type PasteAction = "default" | "markdown" | "plain" | "prompt";

const FENCE = /^(```|~~~)/m;

/** Whether the clipboard came from an editor of this kind. */
export function isInternalPaste(types: readonly string[], html: string): boolean {
  return types.includes("blocknote/html") || html.includes("data-content-type=") || html.includes("data-node-type=");
}

export function pasteAction(input: PasteInput): PasteAction {
  if (input.inCodeBlock) return "default";
  const fenced = FENCE.test(input.text);
  const markdown =
    input.text !== "" && looksLikeMarkdown(input.text) && (!isInternalPaste(input.types, input.html) || fenced);
  if (!markdown) return "default";
  switch (input.mdPaste) {
    case "markdown":
      return "markdown";
    case "plain":
      return input.html === "" ? "default" : "plain";
    default:
      return "prompt";
  }
}
