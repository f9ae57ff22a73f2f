// The buttons above the tree: a new page, a new folder, and the import menu.

import { useState, type ReactNode } from "react";
import { FolderPlus, Import, Plus } from "lucide-react";
import { useI18n } from "../../i18n";
import { cn } from "../../lib/utils";
import { Button } from "../ui/button";
import type { SidebarImports } from "./sidebarProps";

// Three columns leave little room: the buttons keep their padding, gaps, icons and text small, so that each label
// fits beside its icon in either language at every zoom down to the sidebar's least width. The columns are equal
// while the labels fit; a longer label widens its own column rather than run past its button.
const ACTION = "gap-1 px-1.5 text-xs has-[>svg]:px-1.5 [&_svg:not([class*='size-'])]:size-3.5";

export function TreeActionBar(props: {
  onNewPage: (parentId: string | null) => void;
  onNewFolder: (parentId: string | null) => void;
  imports: SidebarImports;
  /** The workspace can only be read: no page or folder is made (the frame gives such a workspace no imports). */
  readOnly: boolean;
}) {
  const { t } = useI18n();
  const [importMenuOpen, setImportMenuOpen] = useState(false);
  return (
    <div className="tree-actions grid grid-cols-[1fr_1fr_1fr] gap-1.5 px-2 pt-2">
      <Button
        variant="outline"
        size="sm"
        className={cn("new-page", ACTION)}
        disabled={props.readOnly}
        onClick={() => props.onNewPage(null)}
      >
        <Plus />
        {t("sidebar.page")}
      </Button>
      <Button
        variant="outline"
        size="sm"
        className={cn("new-folder", ACTION)}
        disabled={props.readOnly}
        onClick={() => props.onNewFolder(null)}
      >
        <FolderPlus />
        {t("sidebar.folder")}
      </Button>
      <div className="relative">
        <Button
          variant="outline"
          size="sm"
          className={cn("import-button w-full", ACTION)}
          disabled={props.imports.onImportFile === undefined && props.imports.onImportFolder === undefined}
          onClick={() => setImportMenuOpen((open) => !open)}
        >
          <Import />
          {t("sidebar.import")}
        </Button>
        {importMenuOpen && (
          <div
            className="import-menu absolute top-full right-0 z-30 mt-1 w-40 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
            onMouseLeave={() => setImportMenuOpen(false)}
          >
            <MenuEntry
              className="import-file"
              disabled={props.imports.onImportFile === undefined}
              onClick={() => {
                setImportMenuOpen(false);
                props.imports.onImportFile?.();
              }}
            >
              {t("sidebar.importFile")}
            </MenuEntry>
            <MenuEntry
              className="import-folder"
              disabled={props.imports.onImportFolder === undefined}
              onClick={() => {
                setImportMenuOpen(false);
                props.imports.onImportFolder?.();
              }}
            >
              {t("sidebar.importFolder")}
            </MenuEntry>
          </div>
        )}
      </div>
    </div>
  );
}

function MenuEntry(props: { className: string; disabled: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={cn(
        "w-full rounded-sm px-2 py-1.5 text-left text-xs hover:bg-muted disabled:opacity-50",
        props.className,
      )}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
