import { useCallback, useMemo } from "react";
import { importCover } from "../bridge/commands";
import { openDialog } from "../bridge/host";
import { patchNode, type PageNodeFields } from "../lib/pageTree";
import { baseName } from "../lib/workspaceStorage";
import { translateCurrent } from "../i18n";
import { useLatest } from "../hooks/useLatest";
import type { TreeContext } from "./treeContext";

const COVER_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "svg"];

function coverExtension(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const extension = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  return extension === "" ? "png" : extension;
}

export interface PageFields {
  setPageIcon: (id: string, icon: string | undefined) => Promise<void>;
  setPageTags: (id: string, tags: string[]) => Promise<void>;
  pickCover: (id: string) => Promise<void>;
  removeCover: (id: string) => Promise<void>;
}

/** A page's icon, tags and cover, as the page header changes them. */
export function usePageFields(context: Pick<TreeContext, "workspace" | "showError">): PageFields {
  const latest = useLatest(context);

  const updateNodeFields = useCallback(
    async (id: string, fields: PageNodeFields) => {
      const { workspace } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      await workspace.writeManifest(target, {
        ...target.manifest,
        pages: patchNode(target.manifest.pages, id, fields),
      });
    },
    [latest],
  );

  const setPageIcon = useCallback(
    (id: string, icon: string | undefined) => updateNodeFields(id, { icon }),
    [updateNodeFields],
  );
  const setPageTags = useCallback(
    (id: string, tags: string[]) => updateNodeFields(id, { tags: tags.length > 0 ? tags : undefined }),
    [updateNodeFields],
  );
  const removeCover = useCallback((id: string) => updateNodeFields(id, { cover: undefined }), [updateNodeFields]);

  const pickCover = useCallback(
    async (id: string) => {
      const { workspace, showError } = latest.current;
      const target = workspace.session.current;
      if (target === null) return;
      const chosen = await openDialog({
        multiple: false,
        title: translateCurrent("app.dlgChooseCover"),
        filters: [{ name: translateCurrent("app.filterImage"), extensions: COVER_EXTENSIONS }],
      });
      if (typeof chosen !== "string") return;
      const destination = `assets/${id}-${crypto.randomUUID().slice(0, 8)}.${coverExtension(baseName(chosen))}`;
      let stored: string;
      try {
        stored = await importCover(target.path, destination, chosen);
      } catch (reason) {
        showError(reason);
        return;
      }
      await updateNodeFields(id, { cover: stored });
    },
    [latest, updateNodeFields],
  );

  return useMemo(
    () => ({ setPageIcon, setPageTags, pickCover, removeCover }),
    [setPageIcon, setPageTags, pickCover, removeCover],
  );
}
