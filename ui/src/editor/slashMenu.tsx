// The slash menu: the package's own items with Hint, Chart and Diagram placed into their groups.
import { useCallback } from "react";
import { filterSuggestionItems } from "@blocknote/core/extensions";
import {
  getDefaultReactSlashMenuItems,
  SuggestionMenuController,
  type DefaultReactSuggestionItem,
} from "@blocknote/react";
import { ChartColumn, Workflow } from "lucide-react";
import { usePageEditor } from "./usePageEditor";
import { useI18n, type TextKey } from "../i18n";
import { HINT_STYLE_META } from "./blocks/hint/hintStyleMeta";
import { cursorBlock, placeNewBlock } from "./insertBlocks";
import { newChart, newDiagram, newHint } from "./newBlocks";
import type { PageBlock } from "../content/pageFile";
import type { QuorvelEditor } from "./schema";

type Translate = (key: TextKey) => string;

/** Items with a group. Each extra goes right after the last item of its own group, or at the end. */
export function placeByGroup<T extends { group?: string }>(items: readonly T[], extras: readonly T[]): T[] {
  const placed = [...items];
  for (const extra of extras) {
    const last = placed.findLastIndex((item) => item.group === extra.group);
    placed.splice(last === -1 ? placed.length : last + 1, 0, extra);
  }
  return placed;
}

// A block chosen in the slash menu takes the place of an empty block at the cursor, or follows it.
function insertFromSlash(editor: QuorvelEditor, block: PageBlock): void {
  const target = cursorBlock(editor);
  if (target !== null) placeNewBlock(editor, target, block, "replaceEmpty");
}

/** The application's three items: Hint in the group of the package's paragraph item, Chart and Diagram under Visuals. */
export function appSlashItems(editor: QuorvelEditor, t: Translate): DefaultReactSuggestionItem[] {
  const HintIcon = HINT_STYLE_META.info.icon;
  return [
    {
      title: t("editor.hintTitle"),
      subtext: t("editor.hintSubtext"),
      group: editor.dictionary.slash_menu.paragraph.group,
      aliases: ["hint", "callout", "admonition", "hinweis", "karte"],
      icon: <HintIcon size={18} />,
      onItemClick: () => insertFromSlash(editor, newHint()),
    },
    {
      title: t("visuals.chartTitle"),
      subtext: t("visuals.chartSubtext"),
      group: t("visuals.group"),
      aliases: ["chart", "bar", "line", "pie", "plot", "grafik"],
      icon: <ChartColumn size={18} />,
      onItemClick: () => insertFromSlash(editor, newChart()),
    },
    {
      title: t("visuals.diagramTitle"),
      subtext: t("visuals.diagramSubtext"),
      group: t("visuals.group"),
      aliases: ["diagram", "diagramm", "mermaid", "flowchart", "sequence", "mindmap"],
      icon: <Workflow size={18} />,
      onItemClick: () => insertFromSlash(editor, newDiagram()),
    },
  ];
}

/** The slash-menu items for the text typed after "/": a title or an alias contains it, in any letter case. */
export function editorSlashItems(editor: QuorvelEditor, t: Translate, query: string): DefaultReactSuggestionItem[] {
  return filterSuggestionItems(placeByGroup(getDefaultReactSlashMenuItems(editor), appSlashItems(editor, t)), query);
}

export function EditorSlashMenu() {
  const editor = usePageEditor();
  const { t } = useI18n();
  const getItems = useCallback(async (query: string) => editorSlashItems(editor, t, query), [editor, t]);
  return <SuggestionMenuController triggerCharacter="/" getItems={getItems} />;
}
