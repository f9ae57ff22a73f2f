import {
  BasicTextStyleButton,
  FormattingToolbar,
  DesktopFormattingToolbarController,
  getFormattingToolbarItems,
  useComponentsContext,
  useEditorState,
} from "@blocknote/react";
import { usePageEditor } from "./usePageEditor";
import { useI18n } from "../i18n";
import type { QuorvelEditor } from "./schema";

type ToggleStyle = "superscript" | "subscript";

// Blocks drawn as pictures have no text to format, so a selection made of them alone shows no toolbar.
const DRAWING_TYPES: ReadonlySet<string> = new Set(["diagram", "chart"]);

function selectedBlockTypes(editor: QuorvelEditor): string[] {
  const blocks = editor.getSelection()?.blocks ?? [editor.getTextCursorPosition().block];
  return blocks.map((block) => block.type);
}

/** True when the toolbar has nothing to offer for the selected blocks. */
export function onlyDrawingsSelected(types: readonly string[]): boolean {
  return types.length > 0 && types.every((type) => DRAWING_TYPES.has(type));
}

/** A toolbar button that switches a boolean style of the application over the selection. */
export function StyleToggleButton(props: { styleKey: ToggleStyle; label: string; title: string }) {
  const Components = useComponentsContext()!;
  const editor = usePageEditor();
  const active = useEditorState({
    editor,
    selector: ({ editor: current }) => {
      try {
        return current.getActiveStyles()[props.styleKey] === true;
      } catch {
        return false;
      }
    },
  });
  return (
    <Components.FormattingToolbar.Button
      className="bn-button"
      data-test={props.styleKey}
      label={props.title}
      mainTooltip={props.title}
      isSelected={active}
      onClick={() => {
        editor.toggleStyles({ [props.styleKey]: true });
        editor.focus();
      }}
    >
      {props.label}
    </Components.FormattingToolbar.Button>
  );
}

function ToolbarWithStyles() {
  const { t } = useI18n();
  const editor = usePageEditor();
  const hidden = useEditorState({
    editor,
    selector: ({ editor: current }) => {
      try {
        return onlyDrawingsSelected(selectedBlockTypes(current));
      } catch {
        return false;
      }
    },
  });
  if (hidden) return null;
  return (
    <FormattingToolbar>
      {getFormattingToolbarItems()}
      <BasicTextStyleButton basicTextStyle="code" key="codeStyleButton" />
      <StyleToggleButton styleKey="superscript" label="x²" title={t("toolbar.superscript")} key="superscript" />
      <StyleToggleButton styleKey="subscript" label="x₂" title={t("toolbar.subscript")} key="subscript" />
    </FormattingToolbar>
  );
}

/**
 * The package's formatting toolbar with code, superscript and subscript added after its own buttons. The
 * desktop controller is used directly: the package's own chooser watches for an on-screen keyboard by
 * writing custom properties on the root element, which restyles the whole document each time an editor
 * mounts or unmounts, and this app has no on-screen keyboard.
 */
export function EditorFormattingToolbar() {
  return <DesktopFormattingToolbarController formattingToolbar={ToolbarWithStyles} />;
}
