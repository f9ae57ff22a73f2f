import { createExtension } from "@blocknote/core";
import { Plugin, PluginKey, type EditorState } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";

// The hint texts of empty blocks ("Heading", "List", the default one). The package draws them from a style sheet
// that every editor adds to the document when it mounts and takes away when it goes; adding or removing a sheet
// restyles the whole window, and a page switch did both. Here the rules live in one sheet that stays: each set
// of texts (one per language) gets its rules once, under a class of its own, and the editor carries that class.

type PlaceholderTexts = Record<string, string | undefined>;

const placeholdersKey = new PluginKey("quorvel-placeholders");
const classOfTexts = new Map<string, string>();
let sharedSheet: CSSStyleSheet | null = null;

function placeholderSheet(): CSSStyleSheet {
  if (sharedSheet === null) {
    const element = document.createElement("style");
    document.head.appendChild(element);
    sharedSheet = element.sheet!;
  }
  return sharedSheet;
}

/** The class whose rules show these texts; the rules are added the first time a set of texts is asked for. */
function placeholderClass(texts: PlaceholderTexts): string {
  const key = JSON.stringify(texts);
  const known = classOfTexts.get(key);
  if (known !== undefined) return known;
  const name = `lv-placeholders-${classOfTexts.size}`;
  classOfTexts.set(key, name);
  const sheet = placeholderSheet();
  // Each rule goes first in the sheet, so of rules equally specific the one added first wins: a block type's own
  // text beats the only-block text, which beats the default one. A text left undefined has no rule.
  const add = (condition: string, text: string | undefined) => {
    if (text === undefined) return;
    const selector = `.${name} .bn-block-content${condition}:has(.ProseMirror-trailingBreak:only-child)::after`;
    sheet.insertRule(`${selector} { content: ${JSON.stringify(text)}; }`, 0);
  };
  const { default: focusedText, emptyDocument, ...byType } = texts;
  for (const [type, text] of Object.entries(byType)) add(`[data-content-type="${type}"]`, text);
  add("[data-is-only-empty-block]", emptyDocument);
  add("[data-is-empty-and-focused]", focusedText);
  return name;
}

/** Marks the empty block holding the cursor, and the one block of an empty page. */
function placeholderDecorations(state: EditorState): DecorationSet | undefined {
  const { doc, selection } = state;
  if (!selection.empty || selection.$from.parent.type.spec.code) return undefined;
  const decorations: Decoration[] = [];
  // A document of one empty block: the group, the container and its empty content.
  if (doc.content.size === 6) decorations.push(Decoration.node(2, 4, { "data-is-only-empty-block": "true" }));
  const { $anchor } = selection;
  if ($anchor.parent.content.size === 0) {
    const before = $anchor.before();
    decorations.push(
      Decoration.node(before, before + $anchor.parent.nodeSize, { "data-is-empty-and-focused": "true" }),
    );
  }
  return DecorationSet.create(doc, decorations);
}

/** Used with `disableExtensions: ["placeholder"]` in place of the package's own placeholders. */
export const stablePlaceholders = createExtension(({ editor }) => ({
  key: "stable-placeholders",
  prosemirrorPlugins: [
    new Plugin({
      key: placeholdersKey,
      props: {
        attributes: { class: placeholderClass(editor.dictionary.placeholders as PlaceholderTexts) },
        decorations: (state) => (editor.isEditable ? placeholderDecorations(state) : undefined),
      },
    }),
  ],
}));
