// The left panel: workspace switcher, page search, tag view, page tree, Tags and Bin sections; or, while
// collapsed, a narrow rail. It holds view state only and reports every action to the frame.

import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import {
  Check,
  ChevronDown,
  ChevronRight,
  FolderOpen,
  FolderPlus,
  Import,
  PanelLeftClose,
  PanelLeftOpen,
  Plus,
  Settings,
  Trash2,
  Undo2,
  X,
} from "lucide-react";
import { useI18n } from "../../i18n";
import { nodesWithTag, type DropPosition, type TagCount } from "../../lib/pageTree";
import type { Manifest, PageNode, SearchHit, TrashEntry } from "../../lib/records";
import { baseName, type RecentWorkspace } from "../../lib/workspaceStorage";
import { cn } from "../../lib/utils";
import { Button } from "../ui/button";
import { Input } from "../ui/input";
import { Separator } from "../ui/separator";
import { ConfirmDialog } from "../ConfirmDialog";
import { NodeIcon } from "./NodeIcon";
import { RowAction, SidebarTree } from "./SidebarTree";
import {
  classifyDroppedFile,
  deleteForeverConfirm,
  emptyBinConfirm,
  resizedWidth,
  zoomFactorOf,
  type ConfirmText,
} from "./sidebarRules";

/** What an import callback may return: the sidebar waits for a promise before it hands over the next file. */
type ImportResult = void | Promise<unknown>;

export interface SidebarProps {
  workspacePath: string | null;
  manifest: Manifest | null;
  selectedId: string | null;
  boxCollapsed: boolean;
  width: number;
  workspaces: RecentWorkspace[];
  collapsed: ReadonlySet<string>;
  autoRenameId: string | null;
  query: string;
  results: SearchHit[];
  tags: TagCount[];
  activeTag: string | null;
  trash: TrashEntry[];

  onToggleBox: () => void;
  onWidthChange: (width: number) => void;
  onSwitchWorkspace: (path: string) => void;
  onForgetWorkspace: (path: string) => void;
  onOpenWorkspace: () => void;
  onSelect: (node: PageNode) => void;
  onToggleExpand: (id: string) => void;
  onNewPage: (parentId: string | null) => void;
  onNewFolder: (parentId: string | null) => void;
  onRename: (id: string, title: string) => void;
  onDelete: (id: string) => void;
  onMove: (draggedId: string, targetId: string, position: DropPosition) => void;
  onRestore: (id: string) => void;
  onDeleteForever: (id: string) => void;
  onEmptyTrash: () => void;
  onQueryChange: (text: string) => void;
  onSelectTag: (tag: string | null) => void;
  // The settings and import actions may be missing from the frame: their buttons are then disabled and
  // dropped files of a kind without its import are skipped.
  onOpenSettings?: () => void;
  onSelectResult: (id: string) => void;
  onContextMenu: (node: PageNode, x: number, y: number) => void;
  onWorkspaceContextMenu: (x: number, y: number) => void;
  onImportFile?: () => void;
  onImportFolder?: () => void;
  onImportMarkdown?: (text: string, title: string, parentId: string | null) => ImportResult;
  onImportDocx?: (bytes: ArrayBuffer, title: string, parentId: string | null) => ImportResult;
  onImportPdf?: (bytes: ArrayBuffer, title: string, parentId: string | null) => ImportResult;
}

interface PendingConfirm extends ConfirmText {
  action: () => void;
}

/** Whether the Tags and Bin sections are expanded; kept while the sidebar lives, across its views. */
interface SectionState {
  tagsOpen: boolean;
  binOpen: boolean;
  setTagsOpen: (open: boolean) => void;
  setBinOpen: (open: boolean) => void;
}

export function Sidebar(props: SidebarProps) {
  const [tagsOpen, setTagsOpen] = useState(true);
  const [binOpen, setBinOpen] = useState(false);
  if (props.boxCollapsed) return <SidebarRail {...props} />;
  return <SidebarPanel {...props} sections={{ tagsOpen, binOpen, setTagsOpen, setBinOpen }} />;
}

function SidebarRail(props: SidebarProps) {
  const { t } = useI18n();
  return (
    <div className="sidebar-rail flex w-12 shrink-0 flex-col items-center gap-1 rounded-lg border border-border p-1.5 shadow-xs">
      <IconButton label={t("sidebar.expandSidebar")} onClick={props.onToggleBox}>
        <PanelLeftOpen />
      </IconButton>
      <Separator />
      <IconButton label={t("sidebar.newPage")} disabled={props.workspacePath === null} onClick={() => props.onNewPage(null)}>
        <Plus />
      </IconButton>
      <div className="flex-1" />
      <IconButton label={t("sidebar.settings")} onClick={props.onOpenSettings}>
        <Settings />
      </IconButton>
    </div>
  );
}

function IconButton(props: { label: string; disabled?: boolean; onClick?: () => void; children: ReactNode }) {
  return (
    <Button
      variant="ghost"
      size="iconSm"
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled || props.onClick === undefined}
      onClick={() => props.onClick?.()}
    >
      {props.children}
    </Button>
  );
}

function SidebarPanel(props: SidebarProps & { sections: SectionState }) {
  const { t } = useI18n();
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [pendingConfirm, setPendingConfirm] = useState<PendingConfirm | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const stopResize = useRef<(() => void) | null>(null);
  const onWidthChange = useRef(props.onWidthChange);
  onWidthChange.current = props.onWidthChange;

  useEffect(() => () => stopResize.current?.(), []);

  function startResize(event: ReactPointerEvent<HTMLDivElement>) {
    event.preventDefault();
    const root = panelRef.current?.closest(".app");
    const zoom = root ? zoomFactorOf(getComputedStyle(root).zoom) : 1;
    const startX = event.clientX;
    const startWidth = props.width;
    const move = (moved: PointerEvent) => onWidthChange.current(resizedWidth(startWidth, startX, moved.clientX, zoom));
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
      stopResize.current = null;
    };
    stopResize.current?.();
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
    stopResize.current = stop;
  }

  function onPanelContextMenu(event: MouseEvent) {
    if (event.shiftKey) return;
    event.preventDefault();
    event.stopPropagation();
    props.onWorkspaceContextMenu(event.clientX, event.clientY);
  }

  // Files are read and handed over one at a time, in drop order; other kinds are skipped.
  async function importDroppedFiles(files: File[], parentId: string | null) {
    for (const file of files) {
      const rule = classifyDroppedFile(file.name);
      if (rule === null) continue;
      try {
        if (rule.kind === "markdown") {
          if (props.onImportMarkdown) await props.onImportMarkdown(await file.text(), rule.title, parentId);
        } else {
          const onImport = rule.kind === "docx" ? props.onImportDocx : props.onImportPdf;
          if (onImport) await onImport(await file.arrayBuffer(), rule.title, parentId);
        }
      } catch (reason) {
        // A file that cannot be read is left out; the files after it are still imported.
        console.error("dropped file not imported", file.name, reason);
      }
    }
  }

  const workspaceOpen = props.workspacePath !== null;
  const pages = props.manifest?.pages ?? [];

  function body() {
    if (props.query.trim() !== "") return <SearchView {...props} />;
    if (props.activeTag !== null) return <TagView {...props} pages={pages} tag={props.activeTag} />;
    return (
      <>
        <TreeActions {...props} />
        <SidebarTree
          pages={pages}
          selectedId={props.selectedId}
          collapsed={props.collapsed}
          autoRenameId={props.autoRenameId}
          onSelect={props.onSelect}
          onToggleExpand={props.onToggleExpand}
          onNewPage={props.onNewPage}
          onNewFolder={props.onNewFolder}
          onRename={props.onRename}
          onDelete={props.onDelete}
          onMove={props.onMove}
          onContextMenu={props.onContextMenu}
          onDropFiles={(files, parentId) => void importDroppedFiles(files, parentId)}
        />
        {props.tags.length > 0 && <TagsSection tags={props.tags} onSelectTag={props.onSelectTag} sections={props.sections} />}
        {props.trash.length > 0 && (
          <BinSection
            trash={props.trash}
            sections={props.sections}
            onRestore={props.onRestore}
            onAskEmpty={() => setPendingConfirm({ ...emptyBinConfirm(props.trash), action: props.onEmptyTrash })}
            onAskDeleteForever={(node) =>
              setPendingConfirm({
                ...deleteForeverConfirm(node, t("sidebar.untitled")),
                action: () => props.onDeleteForever(node.id),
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
          <span className="truncate">{props.workspacePath === null ? t("sidebar.noWorkspace") : baseName(props.workspacePath)}</span>
          <ChevronDown className="text-muted-foreground" />
        </Button>
        <IconButton label={t("sidebar.settings")} onClick={props.onOpenSettings}>
          <Settings />
        </IconButton>
        <IconButton label={t("sidebar.collapseSidebar")} onClick={props.onToggleBox}>
          <PanelLeftClose />
        </IconButton>
      </div>

      {switcherOpen && (
        <WorkspaceSwitcher
          {...props}
          onClose={() => setSwitcherOpen(false)}
          style={{ width: props.width - 16 }}
        />
      )}

      {workspaceOpen && (
        <>
          <div className="relative px-2 pt-2">
            <Input
              className="search-input h-8 pr-8"
              placeholder={t("sidebar.searchPages")}
              value={props.query}
              onChange={(event) => props.onQueryChange(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Escape") props.onQueryChange("");
              }}
            />
            {props.query !== "" && (
              <button
                type="button"
                className="search-clear absolute top-2 right-2 inline-flex h-8 w-8 items-center justify-center text-muted-foreground"
                title={t("sidebar.clearSearch")}
                aria-label={t("sidebar.clearSearch")}
                onClick={() => props.onQueryChange("")}
              >
                <X className="size-3.5" />
              </button>
            )}
          </div>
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

function WorkspaceSwitcher(props: SidebarProps & { onClose: () => void; style: CSSProperties }) {
  const { t } = useI18n();
  return (
    <>
      <div className="switcher-layer fixed inset-0 z-30" onClick={props.onClose} />
      <div
        className="switcher absolute top-11 left-2 z-40 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md"
        style={props.style}
      >
        {props.workspaces.length === 0 && (
          <div className="px-2 py-1.5 text-xs text-muted-foreground">{t("sidebar.noRecentWorkspaces")}</div>
        )}
        {props.workspaces.map((entry) => {
          const current = entry.path === props.workspacePath;
          return (
            <div
              key={entry.path}
              className={cn("switcher-row group flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 hover:bg-muted", current && "current")}
              title={entry.path}
              onClick={() => {
                props.onClose();
                if (!current) props.onSwitchWorkspace(entry.path);
              }}
            >
              {current ? <Check className="size-3.5 shrink-0" /> : <FolderOpen className="size-3.5 shrink-0 text-muted-foreground" />}
              <div className="min-w-0 flex-1">
                <div className="switcher-name truncate text-[13px]">{entry.name}</div>
                <div className="switcher-path truncate text-[10px] text-muted-foreground">{entry.path}</div>
              </div>
              {!current && (
                <button
                  type="button"
                  className="switcher-forget invisible inline-flex size-5 shrink-0 items-center justify-center rounded-sm group-hover:visible"
                  title={t("sidebar.removeFromList")}
                  aria-label={t("sidebar.removeFromList")}
                  onClick={(event) => {
                    event.stopPropagation();
                    props.onForgetWorkspace(entry.path);
                  }}
                >
                  <X className="size-3" />
                </button>
              )}
            </div>
          );
        })}
        <div className="my-1 h-px bg-border" />
        <Button
          variant="ghost"
          size="sm"
          className="switcher-open w-full justify-start"
          onClick={() => {
            props.onClose();
            props.onOpenWorkspace();
          }}
        >
          <Plus />
          {t("sidebar.openFolder")}
        </Button>
      </div>
    </>
  );
}

function SearchView(props: SidebarProps) {
  const { t } = useI18n();
  return (
    <div className="results min-h-0 flex-1 overflow-y-auto">
      {props.results.length === 0 ? (
        <div className="empty-hint">{t("sidebar.noMatches")}</div>
      ) : (
        props.results.map((hit) => (
          <div key={hit.id} className="result-row cursor-pointer" data-id={hit.id} onClick={() => props.onSelectResult(hit.id)}>
            <div className="result-title">{hit.title === "" ? t("sidebar.untitled") : hit.title}</div>
            {hit.snippet !== "" && <div className="result-snippet">{hit.snippet}</div>}
          </div>
        ))
      )}
    </div>
  );
}

function TagView(props: SidebarProps & { pages: PageNode[]; tag: string }) {
  const { t } = useI18n();
  const nodes = nodesWithTag(props.pages, props.tag);
  return (
    <div className="results min-h-0 flex-1 overflow-y-auto">
      <div className="tag-filter-head flex items-center gap-1">
        <span className="min-w-0 flex-1 truncate">
          {t("sidebar.tagged")} <span className="tag-hash text-muted-foreground">#</span>
          {props.tag}
        </span>
        <Button variant="ghost" size="xs" className="tag-clear" onClick={() => props.onSelectTag(null)}>
          {t("sidebar.clearTag")}
        </Button>
      </div>
      {nodes.length === 0 ? (
        <div className="empty-hint">{t("sidebar.nothingTagged")}</div>
      ) : (
        nodes.map((node) => (
          <div key={node.id} className="result-row cursor-pointer" data-id={node.id} onClick={() => props.onSelect(node)}>
            <div className="result-title flex items-center gap-1.5">
              <NodeIcon node={node} />
              <span className="truncate">{node.title === "" ? t("sidebar.untitled") : node.title}</span>
            </div>
          </div>
        ))
      )}
    </div>
  );
}

function TreeActions(props: SidebarProps) {
  const { t } = useI18n();
  const [importMenuOpen, setImportMenuOpen] = useState(false);
  return (
    <div className="tree-actions grid grid-cols-3 gap-1.5 px-2 pt-2">
      <Button variant="outline" size="sm" className="new-page" onClick={() => props.onNewPage(null)}>
        <Plus />
        {t("sidebar.page")}
      </Button>
      <Button variant="outline" size="sm" className="new-folder" onClick={() => props.onNewFolder(null)}>
        <FolderPlus />
        {t("sidebar.folder")}
      </Button>
      <div className="relative">
        <Button
          variant="outline"
          size="sm"
          className="import-button w-full"
          disabled={props.onImportFile === undefined && props.onImportFolder === undefined}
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
              disabled={props.onImportFile === undefined}
              onClick={() => {
                setImportMenuOpen(false);
                props.onImportFile?.();
              }}
            >
              {t("sidebar.importFile")}
            </MenuEntry>
            <MenuEntry
              className="import-folder"
              disabled={props.onImportFolder === undefined}
              onClick={() => {
                setImportMenuOpen(false);
                props.onImportFolder?.();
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
      className={cn("w-full rounded-sm px-2 py-1.5 text-left text-xs hover:bg-muted disabled:opacity-50", props.className)}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

function Twisty({ open }: { open: boolean }) {
  return (
    <span className={cn("twisty", open && "open")}>
      <ChevronRight className="size-3" aria-hidden="true" />
    </span>
  );
}

function TagsSection(props: { tags: TagCount[]; onSelectTag: (tag: string) => void; sections: SectionState }) {
  const { t } = useI18n();
  const { tagsOpen, setTagsOpen } = props.sections;
  return (
    <div className="tags-section">
      <button type="button" className="tags-head" onClick={() => setTagsOpen(!tagsOpen)}>
        <span className="flex items-center gap-1">
          <Twisty open={tagsOpen} />
          {t("sidebar.tags")}
        </span>
      </button>
      {tagsOpen && (
        <div className="tags-list flex flex-wrap gap-1">
          {props.tags.map((entry) => (
            <button key={entry.tag} type="button" className="tag-pill" onClick={() => props.onSelectTag(entry.tag)}>
              <span className="tag-hash text-muted-foreground">#</span>
              {entry.tag}
              <span className="tag-count">{entry.count}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function BinSection(props: {
  trash: TrashEntry[];
  sections: SectionState;
  onRestore: (id: string) => void;
  onAskEmpty: () => void;
  onAskDeleteForever: (node: PageNode) => void;
}) {
  const { t } = useI18n();
  const { binOpen, setBinOpen } = props.sections;
  return (
    <div className="tags-section bin-section">
      <div className="flex items-center">
        <button type="button" className="tags-head bin-head flex-1" onClick={() => setBinOpen(!binOpen)}>
          <span className="flex items-center gap-1">
            <Twisty open={binOpen} />
            <Trash2 className="size-3" />
            {t("sidebar.bin")}
            <span className="tag-count">{props.trash.length}</span>
          </span>
        </button>
        {binOpen && (
          <button type="button" className="tags-head bin-empty" title={t("sidebar.emptyBinHint")} onClick={props.onAskEmpty}>
            {t("sidebar.empty")}
          </button>
        )}
      </div>
      {binOpen && (
        <div className="bin-list">
          {props.trash.map((entry) => (
            <div
              key={entry.node.id}
              className="bin-row flex items-center gap-1.5"
              data-id={entry.node.id}
              title={t("sidebar.deletedAt", { date: new Date(entry.deletedAt).toLocaleString() })}
            >
              <NodeIcon node={entry.node} />
              <span className="tree-title min-w-0 flex-1 truncate">
                {entry.node.title === "" ? t("sidebar.untitled") : entry.node.title}
              </span>
              <span className="row-actions flex shrink-0 items-center gap-0.5">
                <RowAction label={t("sidebar.restore")} onClick={() => props.onRestore(entry.node.id)}>
                  <Undo2 className="size-3.5" />
                </RowAction>
                <RowAction label={t("sidebar.deleteForever")} onClick={() => props.onAskDeleteForever(entry.node)}>
                  <X className="size-3.5" />
                </RowAction>
              </span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
