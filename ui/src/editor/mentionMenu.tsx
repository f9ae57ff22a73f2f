// The page-mention menu: "@" offers the pages of the tree and inserts a link to the chosen one.
import { useCallback, type RefObject } from "react";
import { filterSuggestionItems } from "@blocknote/core/extensions";
import { SuggestionMenuController, useBlockNoteEditor, type DefaultReactSuggestionItem } from "@blocknote/react";
import { useI18n } from "../i18n";
import type { EditorSchema, QuorvelEditor } from "./schema";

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

/** One item per page, in the given order, matched on its shown title; an empty title shows as `untitled`. */
export function mentionItems(
  editor: QuorvelEditor,
  pages: readonly MentionPage[],
  untitled: string,
  query: string,
): DefaultReactSuggestionItem[] {
  const items = pages.map((page): DefaultReactSuggestionItem => {
    const title = page.title === "" ? untitled : page.title;
    return {
      title,
      icon: <span className="mention-icon">{page.icon || "📄"}</span>,
      onItemClick: () => insertPageLink(editor, page.id, title),
    };
  });
  return filterSuggestionItems(items, query);
}

/** The menu over the latest pages the host passed, read when the menu asks for its items. */
export function EditorMentionMenu(props: { pagesRef: RefObject<readonly MentionPage[]> }) {
  const editor = useBlockNoteEditor<
    EditorSchema["blockSchema"],
    EditorSchema["inlineContentSchema"],
    EditorSchema["styleSchema"]
  >();
  const { t } = useI18n();
  const { pagesRef } = props;
  const getItems = useCallback(
    async (query: string) => mentionItems(editor, pagesRef.current, t("editor.untitled"), query),
    [editor, pagesRef, t],
  );
  return <SuggestionMenuController triggerCharacter="@" getItems={getItems} />;
}
