// The page-mention menu: "@" offers the pages of the tree and inserts a link to the chosen one.
import { useCallback, type RefObject } from "react";
import { filterSuggestionItems } from "@blocknote/core/extensions";
import {
  SuggestionMenuController,
  useComponentsContext,
  useDictionary,
  type DefaultReactSuggestionItem,
  type SuggestionMenuProps,
} from "@blocknote/react";
import { usePageEditor } from "./usePageEditor";
import { useI18n } from "../i18n";
import type { QuorvelEditor } from "./schema";

/** A page the menu offers. */
export interface MentionPage {
  id: string;
  title: string;
  icon?: string;
}

/** Inserts a link to the page at the text cursor, labelled as the menu showed it, and a space after it. */
export function insertPageLink(editor: QuorvelEditor, pageId: string, label: string): void {
  editor.insertInlineContent([{ type: "pageLink", props: { pageId, label } }, " "]);
}

/** A menu item with the page it stands for: titles repeat, page ids do not. */
export type MentionItem = DefaultReactSuggestionItem & { pageId: string };

/** One item per page, in the given order, matched on its shown title; an empty title shows as `untitled`. */
export function mentionItems(
  editor: QuorvelEditor,
  pages: readonly MentionPage[],
  untitled: string,
  query: string,
): MentionItem[] {
  const items = pages.map((page): MentionItem => {
    const title = page.title === "" ? untitled : page.title;
    return {
      pageId: page.id,
      title,
      icon: <span className="mention-icon">{page.icon || "📄"}</span>,
      onItemClick: () => insertPageLink(editor, page.id, title),
    };
  });
  return filterSuggestionItems(items, query);
}

/** The package's menu, but with its rows keyed by page: keyed by title, rows of pages with the same title
 *  were mixed up as the query changed. */
function MentionList(props: SuggestionMenuProps<MentionItem>) {
  const Components = useComponentsContext();
  const dict = useDictionary();
  if (Components === undefined) return null;
  const { items, loadingState, selectedIndex, onItemClick } = props;
  return (
    <Components.SuggestionMenu.Root id="bn-suggestion-menu" className="bn-suggestion-menu">
      {items.map((item, index) => (
        <Components.SuggestionMenu.Item
          key={item.pageId}
          className="bn-suggestion-menu-item"
          id={`bn-suggestion-menu-item-${index}`}
          item={item}
          isSelected={index === selectedIndex}
          onClick={() => onItemClick?.(item)}
        />
      ))}
      {items.length === 0 && loadingState !== "loading-initial" && (
        <Components.SuggestionMenu.EmptyItem className="bn-suggestion-menu-item">
          {dict.suggestion_menu.no_items_title}
        </Components.SuggestionMenu.EmptyItem>
      )}
      {loadingState !== "loaded" && <Components.SuggestionMenu.Loader className="bn-suggestion-menu-loader" />}
    </Components.SuggestionMenu.Root>
  );
}

/** The menu over the latest pages the host passed, read when the menu asks for its items. */
export function EditorMentionMenu(props: { pagesRef: RefObject<readonly MentionPage[]> }) {
  const editor = usePageEditor();
  const { t } = useI18n();
  const { pagesRef } = props;
  const getItems = useCallback(
    async (query: string) => mentionItems(editor, pagesRef.current, t("editor.untitled"), query),
    [editor, pagesRef, t],
  );
  return <SuggestionMenuController triggerCharacter="@" getItems={getItems} suggestionMenuComponent={MentionList} />;
}
