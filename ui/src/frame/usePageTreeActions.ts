import { useCallback, useMemo } from "react";
import { readPage } from "../bridge/commands";
import { appendNode, collectPageIds, findNode, moveNode, renameNode, type DropPosition } from "../lib/pageTree";
import type { PageNode } from "../lib/records";
import { translateCurrent } from "../i18n";
import { pageBlocksOrEmpty, pageText } from "../content/pageFile";
import { withNodeInBin } from "../lib/binRules";
import { dropHeldKeys, holdKeys } from "../editor/heldKeys";
import { useLatest } from "../hooks/useLatest";
import { savePageFile } from "./pageSave";
import type { TreeContext } from "./treeContext";

export interface PageTreeActions {
  createPage: (parentId: string | null) => Promise<void>;
  createFolder: (parentId: string | null) => Promise<void>;
  renameTreeNode: (id: string, title: string) => Promise<void>;
  moveTreeNode: (draggedId: string, targetId: string, position: DropPosition) => Promise<void>;
  moveToBin: (id: string) => Promise<void>;
}

// The first block a new page is saved with; the editor completes it when it loads the page.
const NEW_PAGE_BLOCKS = [{ type: "heading", props: { level: 1 } }];

/**
 * The operations that change the tree. Each takes the open workspace when it starts, shows its change at
 * once and then calls the core; a failure goes to the error bar and ends the operation.
 */
export function usePageTreeActions(context: TreeContext): PageTreeActions {
  const latest = useLatest(context);

  const appendNew = useCallback(
    async (node: PageNode, parentId: string | null): Promise<boolean> => {
      const { workspace, tree } = latest.current;
      const target = workspace.session.current;
      if (target === null) return false;
      if (parentId !== null) tree.expandNode(parentId);
      return workspace.writeManifest(target, {
        ...target.manifest,
        pages: appendNode(target.manifest.pages, node, parentId),
      });
    },
    [latest],
  );

  const createPage = useCallback(
    async (parentId: string | null) => {
      const { workspace, saves, page, showError } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      // What is typed from now on is the new page's title, wherever the focus is until its editor takes it.
      holdKeys();
      const id = crypto.randomUUID();
      const title = translateCurrent("app.untitled");
      if (!(await appendNew({ id, title, kind: "page", children: [] }, parentId))) {
        dropHeldKeys();
        return;
      }
      try {
        await savePageFile(saves, target.path, id, pageText(title, NEW_PAGE_BLOCKS));
      } catch (reason) {
        dropHeldKeys();
        showError(reason);
        return;
      }
      page.setAutoFocus(true);
      await page.openPage(id);
    },
    [appendNew, latest],
  );

  const createFolder = useCallback(
    async (parentId: string | null) => {
      const id = crypto.randomUUID();
      if (
        !(await appendNew(
          { id, title: translateCurrent("app.newFolderTitle"), kind: "folder", children: [] },
          parentId,
        ))
      )
        return;
      latest.current.tree.startAutoRename(id);
    },
    [appendNew, latest],
  );

  const renameTreeNode = useCallback(
    async (id: string, title: string) => {
      const { workspace, saves, showError } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const node = findNode(target.manifest.pages, id);
      if (
        !(await workspace.writeManifest(target, {
          ...target.manifest,
          pages: renameNode(target.manifest.pages, id, title),
        }))
      )
        return;
      if (node === null || node.kind === "folder") return;
      // The page is written again with its content unchanged, so the index learns the new title.
      try {
        await savePageFile(saves, target.path, id, async () => {
          const content = await readPage(target.path, id);
          // Unreadable content indexes as no text; the file itself is written back unchanged.
          return { ...pageText(title, pageBlocksOrEmpty(content)), content };
        });
      } catch (reason) {
        showError(reason);
      }
    },
    [latest],
  );

  const moveTreeNode = useCallback(
    async (draggedId: string, targetId: string, position: DropPosition) => {
      const { workspace, tree } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const pages = moveNode(target.manifest.pages, draggedId, targetId, position);
      if (pages === target.manifest.pages) return;
      if (position === "inside") tree.expandNode(targetId);
      await workspace.writeManifest(target, { ...target.manifest, pages });
    },
    [latest],
  );

  const moveToBin = useCallback(
    async (id: string) => {
      const { workspace, saves, page } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const open = page.selectedRef.current;
      const node = findNode(target.manifest.pages, id);
      const closesOpenPage = node !== null && open !== null && collectPageIds(node).includes(open);
      // The open page's last change is saved (and its title taken) before it goes to the bin.
      if (closesOpenPage) saves.saveEditorNow();
      const moved = withNodeInBin(target.manifest, id, Date.now());
      if (moved === null) return;
      if (closesOpenPage) page.closePage();
      await workspace.writeManifest(target, moved.manifest);
    },
    [latest],
  );

  return useMemo(
    () => ({ createPage, createFolder, renameTreeNode, moveTreeNode, moveToBin }),
    [createPage, createFolder, renameTreeNode, moveTreeNode, moveToBin],
  );
}
