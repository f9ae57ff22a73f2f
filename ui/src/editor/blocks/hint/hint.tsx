import { useContext, useState } from "react";
import { createExtension, type BlockNoteEditor } from "@blocknote/core";
import { createReactBlockSpec } from "@blocknote/react";
import { Plugin, PluginKey } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";
import { hintBlockConfig } from "../../../content/blockConfigs";
import { useI18n } from "../../../i18n";
import { hintCursorOf, hintEmptyLine, hintEnterAction } from "./hintEnter";
import { HINT_STYLE_META } from "./hintStyleMeta";
import { PageReadOnlyContext } from "../../readOnlyPage";
import { HINT_STYLES, isHintStyle, type HintStyle } from "../../../content/hintStyles";
import "./hint.css";

// Enter adds a line to a hint; Enter on its empty last line (or in an empty hint) leaves it.
const hintKeyboardShortcuts = createExtension({
  key: "hint-keyboard-shortcuts",
  keyboardShortcuts: {
    Enter: ({ editor }) => {
      const state = editor.prosemirrorState;
      const { $from, $to } = state.selection;
      if ($from.parent !== $to.parent) return false;
      const cursor = hintCursorOf(state);
      if (cursor === null) return false;
      const action = hintEnterAction(cursor);
      if (action.kind === "lineBreak") {
        editor.transact((tr) => {
          tr.replaceSelectionWith(state.schema.nodes.hardBreak.create()).scrollIntoView();
        });
        return true;
      }
      editor.transact((tr) => {
        if (action.removeBreak) tr.delete($from.pos - 1, $from.pos);
        const { block } = editor.getTextCursorPosition();
        const [paragraph] = editor.insertBlocks([{ type: "paragraph" }], block, "after");
        editor.setTextCursorPosition(paragraph, "start");
      });
      return true;
    },
  },
});

// The native caret is not drawn on an empty line after a line break, so the hint draws one of its own there.
const fakeCaretKey = new PluginKey("hint-fake-caret");
const hintFakeCaret = createExtension({
  key: "hint-fake-caret",
  prosemirrorPlugins: [
    new Plugin({
      key: fakeCaretKey,
      props: {
        decorations(state) {
          const line = hintEmptyLine(state);
          if (line === null) return null;
          const { $from } = state.selection;
          return DecorationSet.create(state.doc, [
            Decoration.node($from.before(), $from.after(), {
              class: "lv-hint-caret",
              style: `--lv-caret-line: ${line}`,
            }),
          ]);
        },
      },
    }),
  ],
});

type HintBlock = { id: string; props: { style: string } };

interface HintBlockViewProps {
  block: HintBlock;
  editor: BlockNoteEditor<any, any, any>;
  contentRef: (node: HTMLElement | null) => void;
}

/** A callout card: an icon that opens the style menu, and the hint's editable text beside it. */
export function HintBlockView({ block, editor, contentRef }: HintBlockViewProps) {
  const { t } = useI18n();
  const [menuOpen, setMenuOpen] = useState(false);
  const readOnly = useContext(PageReadOnlyContext);
  // An unknown stored style shows as info; the stored value stays until the user picks another.
  const shown: HintStyle = isHintStyle(block.props.style) ? block.props.style : "info";
  const Icon = HINT_STYLE_META[shown].icon;

  const choose = (style: HintStyle) => {
    editor.updateBlock(block.id, { props: { style } });
    setMenuOpen(false);
  };

  return (
    <div className="lv-hint" data-hint-style={shown}>
      <div className="lv-hint-icon" contentEditable={false}>
        <button
          type="button"
          className="lv-hint-iconbtn"
          disabled={readOnly}
          title={t("hint.changeStyle", { style: t(HINT_STYLE_META[shown].labelKey) })}
          onClick={() => setMenuOpen((open) => !open)}
        >
          <Icon />
        </button>
        {menuOpen && (
          <>
            <div className="lv-hint-close" onClick={() => setMenuOpen(false)} />
            <div className="lv-hint-menu">
              {HINT_STYLES.map((style) => {
                const StyleIcon = HINT_STYLE_META[style].icon;
                return (
                  <button key={style} type="button" data-hint-style={style} onClick={() => choose(style)}>
                    <StyleIcon />
                    {t(HINT_STYLE_META[style].labelKey)}
                    {style === shown && <span className="lv-hint-check">✓</span>}
                  </button>
                );
              })}
            </div>
          </>
        )}
      </div>
      <div className="lv-hint-content" ref={contentRef} />
    </div>
  );
}

export const hintBlockSpec = createReactBlockSpec(
  hintBlockConfig,
  { render: (props) => <HintBlockView block={props.block} editor={props.editor} contentRef={props.contentRef} /> },
  [hintKeyboardShortcuts, hintFakeCaret],
)();
