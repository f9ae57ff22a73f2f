import { useBlockNoteEditor } from "@blocknote/react";
import type { EditorSchema, QuorvelEditor } from "./schema";

/** The page's editor, typed with the page's schema, for a component the editor renders. */
export function usePageEditor(): QuorvelEditor {
  return useBlockNoteEditor<
    EditorSchema["blockSchema"],
    EditorSchema["inlineContentSchema"],
    EditorSchema["styleSchema"]
  >();
}
