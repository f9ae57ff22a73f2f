import { createContext, useContext } from "react";

/** What a page link needs of the page tree: the pages that can be opened, with their current look. */
export interface PageLinks {
  openPage: (id: string) => void;
  /** The page's current title and icon, or null for a page that is not in the tree (or is a folder). */
  lookup: (id: string) => { title: string; icon?: string } | null;
}

/** The frame provides it around the page column; without a provider links open nothing and find nothing. */
export const PageLinkContext = createContext<PageLinks>({ openPage: () => {}, lookup: () => null });

export function usePageLinks(): PageLinks {
  return useContext(PageLinkContext);
}
