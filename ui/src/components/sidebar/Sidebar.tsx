// The left panel: workspace switcher, page search, tag view, page tree, Tags and Bin sections; or, while
// collapsed, a narrow rail. It holds view state only and reports every action to the frame.

import {
  memo,
  useEffect,
  useRef,
  useState,
  type MouseEvent,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import { ChevronDown, PanelLeftClose, PanelLeftOpen, Plus, Settings, X } from "lucide-react";
import { useI18n } from "../../i18n";
import type { PageNode } from "../../lib/records";
import { baseName } from "../../lib/workspaceStorage";
import { useLatest } from "../../hooks/useLatest";
import { Button } from "../ui/button";
import { Input } from "../ui/input";
import { Separator } from "../ui/separator";
import { ConfirmDialog } from "../ConfirmDialog";
import { IconButton } from "./IconButton";
import { SidebarTree } from "./SidebarTree";
import { BinSection, TagsSection, type SectionState } from "./SidebarSections";
import { SearchView, TagView } from "./SidebarViews";
import { TreeActionBar } from "./TreeActionBar";
import { WorkspaceSwitcher } from "./WorkspaceSwitcher";
import type { SearchIndexNote, SidebarImports, SidebarProps } from "./sidebarProps";
import {
  classifyDroppedFile,
  deleteForeverConfirm,
  emptyBinConfirm,
  resizedWidth,
  zoomFactorOf,
  type ConfirmText,
} from "./sidebarRules";

export type { SidebarProps } from "./sidebarProps";

const NO_PAGES: PageNode[] = [];

interface PendingConfirm extends ConfirmText {
  action: () => void;
}

export const Sidebar = memo(function Sidebar(props: SidebarProps) {
  const [tagsOpen, setTagsOpen] = useState(true);
  const [binOpen, setBinOpen] = useState(false);
  if (props.boxCollapsed) return <SidebarRail {...props} />;
  return <SidebarPanel {...props} sections={{ tagsOpen, binOpen, setTagsOpen, setBinOpen }} />;
});

function SidebarRail(props: SidebarProps) {
  const { t } = useI18n();
  return (
    <div className="sidebar-rail flex w-12 shrink-0 flex-col items-center gap-1 rounded-lg border border-border p-1.5 shadow-xs">
      <IconButton label={t("sidebar.expandSidebar")} onClick={props.box.onToggleBox}>
        <PanelLeftOpen />
      </IconButton>
      <Separator />
      <IconButton
        label={t("sidebar.newPage")}
        disabled={props.workspacePath === null || props.readOnly}
        onClick={() => props.treeActions.onNewPage(null)}
      >
        <Plus />
      </IconButton>
      <div className="flex-1" />
      <IconButton label={t("sidebar.settings")} onClick={props.box.onOpenSettings}>
        <Settings />
      </IconButton>
    </div>
  );
}

// Files are read and handed over one at a time, in drop order; other kinds are skipped.
async function importDroppedFiles(imports: SidebarImports, files: File[], parentId: string | null) {
  for (const file of files) {
    const rule = classifyDroppedFile(file.name);
    if (rule === null) continue;
    try {
      if (rule.kind === "markdown") {
        if (imports.onImportMarkdown) await imports.onImportMarkdown(await file.text(), rule.title, parentId);
      } else {
        const onImport = rule.kind === "docx" ? imports.onImportDocx : imports.onImportPdf;
        if (onImport) await onImport(await file.arrayBuffer(), rule.title, parentId);
      }
    } catch (reason) {
      // A file that cannot be read is left out; the files after it are still imported.
      console.error("dropped file not imported", file.name, reason);
    }
  }
}

/** The width follows the pointer from a press on the handle until its release. */
function useResize(panelRef: RefObject<HTMLDivElement | null>, width: number, onWidthChange: (width: number) => void) {
  const stopResize = useRef<(() => void) | null>(null);
  const onChange = useLatest(onWidthChange);

  useEffect(() => () => stopResize.current?.(), []);

  return (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const root = panelRef.current?.closest(".app");
    const zoom = root ? zoomFactorOf(getComputedStyle(root).zoom) : 1;
    const startX = event.clientX;
    const move = (moved: PointerEvent) => onChange.current(resizedWidth(width, startX, moved.clientX, zoom));
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
      stopResize.current = null;
    };
    stopResize.current?.();
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
    stopResize.current = stop;
  };
}

function searchOff(note: SearchIndexNote | null): boolean {
  return note?.kind === "readOnly" || note?.kind === "unavailable";
}

function SearchIndexLine({ note }: { note: SearchIndexNote }) {
  const { t } = useI18n();
  const text = (() => {
    switch (note.kind) {
      case "building":
        return t("sidebar.indexBuilding", { done: String(note.done), total: String(note.total) });
      case "setAside":
        return t("sidebar.indexSetAside", { name: note.name });
      case "readOnly":
        return t("sidebar.indexReadOnly", { reason: note.reason });
      case "unavailable":
        return t("sidebar.indexUnavailable", { reason: note.reason });
    }
  })();
  return (
    <p className="search-index-note px-3 pt-1 text-muted-foreground text-xs" data-kind={note.kind} role="status">
      {text}
    </p>
  );
}

function SidebarPanel(props: SidebarProps & { sections: SectionState }) {
  const { t } = useI18n();
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [pendingConfirm, setPendingConfirm] = useState<PendingConfirm | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const startResize = useResize(panelRef, props.width, props.box.onWidthChange);
  const { box, treeActions, findActions, binActions, imports } = props;

  function onPanelContextMenu(event: MouseEvent) {
    if (event.shiftKey) return;
    event.preventDefault();
    event.stopPropagation();
    box.onWorkspaceContextMenu(event.clientX, event.clientY);
  }

  const pages = props.manifest?.pages ?? NO_PAGES;

  function body() {
    if (props.query.trim() !== "")
      return <SearchView results={props.results} onSelectResult={findActions.onSelectResult} />;
    if (props.activeTag !== null) {
      return (
        <TagView
          pages={pages}
          tag={props.activeTag}
          onSelect={treeActions.onSelect}
          onSelectTag={findActions.onSelectTag}
        />
      );
    }
    return (
      <>
        <TreeActionBar
          onNewPage={treeActions.onNewPage}
          onNewFolder={treeActions.onNewFolder}
          imports={imports}
          readOnly={props.readOnly}
        />
        <SidebarTree
          pages={pages}
          selectedId={props.selectedId}
          collapsed={props.collapsed}
          autoRenameId={props.autoRenameId}
          readOnly={props.readOnly}
          actions={treeActions}
          onDropFiles={(files, parentId) => void importDroppedFiles(imports, files, parentId)}
        />
        {props.tags.length > 0 && (
          <TagsSection tags={props.tags} onSelectTag={findActions.onSelectTag} sections={props.sections} />
        )}
        {props.trash.length > 0 && (
          <BinSection
            trash={props.trash}
            sections={props.sections}
            readOnly={props.readOnly}
            onRestore={binActions.onRestore}
            onAskEmpty={() => setPendingConfirm({ ...emptyBinConfirm(props.trash), action: binActions.onEmptyTrash })}
            onAskDeleteForever={(node) =>
              setPendingConfirm({
                ...deleteForeverConfirm(node, t("sidebar.untitled")),
                action: () => binActions.onDeleteForever(node.id),
              })
            }
          />
        )}
      </>
    );
  }

  return (
    <div
      ref={panelRef}
      className="sidebar relative flex shrink-0 flex-col overflow-hidden rounded-lg border border-border shadow-xs"
      style={{ width: props.width }}
      onContextMenu={onPanelContextMenu}
    >
      <div className="sidebar-head flex items-center gap-1 border-b border-border p-1.5">
        <Button
          variant="ghost"
          size="sm"
          className="workspace-button min-w-0 flex-1 justify-start font-semibold"
          title={props.workspacePath ?? t("sidebar.openOrSwitchWorkspace")}
          onClick={() => setSwitcherOpen((open) => !open)}
        >
          <span className="truncate">
            {props.workspacePath === null ? t("sidebar.noWorkspace") : baseName(props.workspacePath)}
          </span>
          <ChevronDown className="text-muted-foreground" />
        </Button>
        <IconButton label={t("sidebar.settings")} onClick={box.onOpenSettings}>
          <Settings />
        </IconButton>
        <IconButton label={t("sidebar.collapseSidebar")} onClick={box.onToggleBox}>
          <PanelLeftClose />
        </IconButton>
      </div>

      {switcherOpen && (
        <WorkspaceSwitcher
          workspacePath={props.workspacePath}
          workspaces={props.workspaces}
          actions={props.workspaceActions}
          onClose={() => setSwitcherOpen(false)}
          style={{ width: props.width - 16 }}
        />
      )}

      {props.workspacePath !== null && (
        <>
          <div className="relative px-2 pt-2">
            <Input
              className="search-input h-8 pr-8"
              placeholder={t("sidebar.searchPages")}
              disabled={searchOff(props.searchNote)}
              value={props.query}
              onChange={(event) => findActions.onQueryChange(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Escape") findActions.onQueryChange("");
              }}
            />
            {props.query !== "" && (
              <button
                type="button"
                className="search-clear absolute top-2 right-2 inline-flex h-8 w-8 items-center justify-center text-muted-foreground"
                title={t("sidebar.clearSearch")}
                aria-label={t("sidebar.clearSearch")}
                onClick={() => findActions.onQueryChange("")}
              >
                <X className="size-3.5" />
              </button>
            )}
          </div>
          {props.searchNote !== null && <SearchIndexLine note={props.searchNote} />}
          {body()}
        </>
      )}

      <div
        className="resize-handle absolute top-0 right-0 bottom-0 z-20 w-1 cursor-col-resize hover:bg-ring/40 active:bg-ring/60"
        title={t("sidebar.dragToResize")}
        onPointerDown={startResize}
      />

      {pendingConfirm !== null && (
        <ConfirmDialog
          danger
          title={t(pendingConfirm.title)}
          message={t(pendingConfirm.message, pendingConfirm.values)}
          confirmLabel={t("sidebar.deletePermanently")}
          onConfirm={() => {
            pendingConfirm.action();
            setPendingConfirm(null);
          }}
          onCancel={() => setPendingConfirm(null)}
        />
      )}
    </div>
  );
}
