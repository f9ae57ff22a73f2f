import { createExtension } from "@blocknote/core";
import { Plugin, PluginKey } from "prosemirror-state";
import { createContext } from "react";

/** True inside the editor of a page that can only be read: the blocks offer none of their controls that change it. */
export const PageReadOnlyContext = createContext(false);

// A page of a workspace that can only be read is shown as it was read. The view takes no typing, paste or drop
// while it is not editable; this also turns away the changes made without them (a block's own controls, keys
// held from before the page showed), which could never be saved. `loading` answers true while a long page's
// own blocks go in.
export function readOnlyPage(readOnly: () => boolean, loading: () => boolean) {
  return createExtension({
    key: "read-only-page",
    prosemirrorPlugins: [
      new Plugin({
        key: new PluginKey("read-only-page"),
        filterTransaction: (tr) => !tr.docChanged || !readOnly() || loading(),
      }),
    ],
  });
}
