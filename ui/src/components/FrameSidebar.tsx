import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen, Plus, RotateCcw, Trash2 } from "lucide-react";
import { useI18n } from "../i18n";
import type { DropPosition, TagCount } from "../lib/pageTree";
import type { Manifest, PageNode, SearchHit, TrashEntry } from "../lib/records";
import type { RecentWorkspace } from "../lib/workspaceStorage";
import { baseName } from "../lib/workspaceStorage";
import { cn } from "../lib/utils";
import { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
import { Input } from "./ui";

// The frame's sidebar: the workspace, search, the page tree with its menus and the bin. It takes the
// properties and reports the actions under the names the frame hands to every sidebar.
export interface FrameSidebarProps {
  workspacePath: string | null;
  manifest: Manifest | null;
  selectedId: string | null;
  collapsed: ReadonlySet<string>;
  autoRenameId: string | null;
  query: string;
  results: SearchHit[];
  tags: TagCount[];
  activeTag: string | null;
  workspaces: RecentWorkspace[];
  trash: TrashEntry[];
  onOpenWorkspace: () => void;
  onSwitchWorkspace: (path: string) => void;
  onForgetWorkspace: (path: string) => void;
  onSelect: (node: PageNode) => void;
  onToggleExpand: (id: string) => void;
  onSelectResult: (id: string) => void;
  onQueryChange: (text: string) => void;
  onSelectTag: (tag: string | null) => void;
  onNewPage: (parentId: string | null) => void;
  onNewFolder: (parentId: string | null) => void;
  onRename: (id: string, title: string) => void;
  onDelete: (id: string) => void;
  onMove: (draggedId: string, targetId: string, position: DropPosition) => void;
  onRestore: (id: string) => void;
  onDeleteForever: (id: string) => void;
  onEmptyTrash: () => void;
  onContextMenu: (node: PageNode, x: number, y: number) => void;
  onWorkspaceContextMenu: (x: number, y: number) => void;
}

type Confirm = Omit<ConfirmDialogProps, "onCancel">;

function RenameField(props: { node: PageNode; onDone: (title: string | null) => void }) {
  const { t } = useI18n();
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  const finish = () => {
    const text = ref.current?.value.trim() ?? "";
    props.onDone(text === "" ? t("sidebar.untitled") : text);
  };
  return (
    <input
      ref={ref}
      className="rename-input h-6 w-full rounded-sm border border-ring bg-background px-1 text-sm"
      defaultValue={props.node.title}
      placeholder={t(props.node.kind === "folder" ? "sidebar.folderName" : "sidebar.untitled")}
      onClick={(event) => event.stopPropagation()}
      onBlur={finish}
      onKeyDown={(event) => {
        if (event.key === "Enter") finish();
        else if (event.key === "Escape") props.onDone(null);
      }}
    />
  );
}

// Where a row was dropped on: its upper quarter puts the node before it, its lower quarter after it,
// the middle inside it.
function dropPosition(event: React.DragEvent<HTMLElement>): DropPosition {
  const box = event.currentTarget.getBoundingClientRect();
  const offset = (event.clientY - box.top) / Math.max(box.height, 1);
  return offset < 0.25 ? "before" : offset > 0.75 ? "after" : "inside";
}

function TreeRows(props: FrameSidebarProps & { nodes: PageNode[]; depth: number; renaming: string | null; setRenaming: (id: string | null) => void }) {
  const { t } = useI18n();
  return (
    <>
      {props.nodes.map((node) => {
        const folder = node.kind === "folder";
        const open = !props.collapsed.has(node.id);
        const hasChildren = node.children.length > 0;
        return (
          <div key={node.id}>
            <div
              className={cn(
                "tree-row flex h-7 cursor-pointer items-center gap-1 rounded-sm pr-1 text-sm hover:bg-muted",
                props.selectedId === node.id && "active bg-muted font-medium",
              )}
              style={{ paddingLeft: 4 + props.depth * 14 }}
              data-id={node.id}
              data-kind={folder ? "folder" : "page"}
              draggable
              onDragStart={(event) => event.dataTransfer.setData("text/x-quorvel-node", node.id)}
              onDragOver={(event) => event.preventDefault()}
              onDrop={(event) => {
                event.preventDefault();
                const dragged = event.dataTransfer.getData("text/x-quorvel-node");
                if (dragged !== "") props.onMove(dragged, node.id, dropPosition(event));
              }}
              onClick={() => props.onSelect(node)}
              onDoubleClick={() => props.setRenaming(node.id)}
              onContextMenu={(event) => {
                event.preventDefault();
                event.stopPropagation();
                props.onContextMenu(node, event.clientX, event.clientY);
              }}
            >
              <button
                type="button"
                className={cn("tree-twisty flex size-4 items-center justify-center", !hasChildren && !folder && "invisible")}
                onClick={(event) => {
                  event.stopPropagation();
                  props.onToggleExpand(node.id);
                }}
              >
                {open ? <ChevronDown className="size-3" /> : <ChevronRight className="size-3" />}
              </button>
              <span className="flex size-4 items-center justify-center">
                {node.icon ?? (folder ? open ? <FolderOpen className="size-3.5" /> : <Folder className="size-3.5" /> : <FileText className="size-3.5" />)}
              </span>
              {props.renaming === node.id ? (
                <RenameField
                  node={node}
                  onDone={(title) => {
                    props.setRenaming(null);
                    if (title !== null && title !== node.title) props.onRename(node.id, title);
                  }}
                />
              ) : (
                <span className="tree-title min-w-0 flex-1 truncate">{node.title || t("sidebar.untitled")}</span>
              )}
              <button
                type="button"
                className="tree-add ml-auto opacity-60 hover:opacity-100"
                title={t("sidebar.addPageInside")}
                onClick={(event) => {
                  event.stopPropagation();
                  props.onNewPage(node.id);
                }}
              >
                <Plus className="size-3.5" />
              </button>
            </div>
            {open && hasChildren && <TreeRows {...props} nodes={node.children} depth={props.depth + 1} />}
          </div>
        );
      })}
    </>
  );
}

export function FrameSidebar(props: FrameSidebarProps) {
  const { t } = useI18n();
  const [renaming, setRenaming] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  const [recentOpen, setRecentOpen] = useState(false);

  useEffect(() => {
    if (props.autoRenameId !== null) setRenaming(props.autoRenameId);
  }, [props.autoRenameId]);

  const workspaceMenu = (event: ReactMouseEvent) => {
    if (event.defaultPrevented) return;
    event.preventDefault();
    props.onWorkspaceContextMenu(event.clientX, event.clientY);
  };

  const searching = props.query.trim() !== "";
  const pages = props.manifest?.pages ?? [];

  return (
    <aside className="sidebar flex w-[272px] shrink-0 flex-col gap-2 overflow-y-auto p-2" onContextMenu={workspaceMenu}>
      <div className="relative">
        <button
          type="button"
          className="workspace-switcher w-full truncate rounded-md border border-border px-2 py-1.5 text-left text-sm font-medium"
          title={t("sidebar.openOrSwitchWorkspace")}
          onClick={() => setRecentOpen((open) => !open)}
        >
          {props.workspacePath === null ? t("sidebar.noWorkspace") : baseName(props.workspacePath)}
        </button>
        {recentOpen && (
          <div className="recent-list absolute top-full z-30 mt-1 w-full rounded-md border border-border bg-popover p-1 text-sm shadow-lg">
            {props.workspaces.length === 0 && <div className="px-2 py-1 text-muted-foreground">{t("sidebar.noRecentWorkspaces")}</div>}
            {props.workspaces.map((entry) => (
              <div key={entry.path} className="flex items-center gap-1">
                <button
                  type="button"
                  className="recent-entry flex-1 truncate rounded-sm px-2 py-1 text-left hover:bg-muted"
                  title={entry.path}
                  onClick={() => {
                    setRecentOpen(false);
                    props.onSwitchWorkspace(entry.path);
                  }}
                >
                  {entry.name}
                </button>
                <button type="button" className="px-1 text-muted-foreground" title={t("sidebar.removeFromList")} onClick={() => props.onForgetWorkspace(entry.path)}>
                  ×
                </button>
              </div>
            ))}
            <button
              type="button"
              className="open-folder w-full rounded-sm px-2 py-1 text-left hover:bg-muted"
              onClick={() => {
                setRecentOpen(false);
                props.onOpenWorkspace();
              }}
            >
              {t("sidebar.openFolder")}
            </button>
          </div>
        )}
      </div>

      {props.workspacePath !== null && (
        <>
          <Input
            className="search-input h-8 text-[13px]"
            placeholder={t("sidebar.searchPages")}
            value={props.query}
            onChange={(event) => props.onQueryChange(event.target.value)}
          />
          {searching ? (
            <div className="search-results flex flex-col">
              {props.results.length === 0 && <div className="px-2 py-1 text-sm text-muted-foreground">{t("sidebar.noMatches")}</div>}
              {props.results.map((hit) => (
                <button key={hit.id} type="button" className="search-hit rounded-sm px-2 py-1 text-left text-sm hover:bg-muted" data-id={hit.id} onClick={() => props.onSelectResult(hit.id)}>
                  <div className="search-hit-title truncate font-medium">{hit.title || t("sidebar.untitled")}</div>
                  {hit.snippet !== "" && <div className="truncate text-xs text-muted-foreground">{hit.snippet}</div>}
                </button>
              ))}
            </div>
          ) : (
            <>
              <div className="flex gap-1">
                <button type="button" className="new-page flex flex-1 items-center gap-1 rounded-md px-2 py-1 text-sm hover:bg-muted" onClick={() => props.onNewPage(null)}>
                  <Plus className="size-3.5" />
                  {t("sidebar.page")}
                </button>
                <button type="button" className="new-folder flex flex-1 items-center gap-1 rounded-md px-2 py-1 text-sm hover:bg-muted" onClick={() => props.onNewFolder(null)}>
                  <Plus className="size-3.5" />
                  {t("sidebar.folder")}
                </button>
              </div>
              <div className="page-tree flex flex-col">
                {pages.length === 0 && <div className="px-2 py-1 text-sm text-muted-foreground">{t("sidebar.noPagesYet")}</div>}
                <TreeRows {...props} nodes={pages} depth={0} renaming={renaming} setRenaming={setRenaming} />
              </div>
            </>
          )}

          {props.trash.length > 0 && (
            <div className="bin-section mt-auto flex flex-col border-t border-border pt-2">
              <div className="flex items-center gap-1 px-1 text-sm">
                <Trash2 className="size-3.5" />
                <span className="flex-1">{t("sidebar.bin")}</span>
                <span className="tag-count text-xs text-muted-foreground">{props.trash.length}</span>
                <button
                  type="button"
                  className="bin-empty text-xs text-destructive"
                  title={t("sidebar.emptyBinHint")}
                  onClick={() =>
                    setConfirm({
                      title: t("sidebar.emptyBinTitle"),
                      message: t(props.trash.length === 1 ? "sidebar.emptyBinMessageOne" : "sidebar.emptyBinMessageOther", {
                        count: props.trash.length,
                      }),
                      confirmLabel: t("sidebar.deletePermanently"),
                      danger: true,
                      onConfirm: props.onEmptyTrash,
                    })
                  }
                >
                  {t("sidebar.empty")}
                </button>
              </div>
              {props.trash.map((entry, index) => (
                <div key={`${entry.node.id}-${index}`} className="bin-row flex items-center gap-1 rounded-sm px-1 text-sm hover:bg-muted" data-id={entry.node.id}>
                  <span className="min-w-0 flex-1 truncate">{entry.node.title || t("sidebar.untitled")}</span>
                  <button type="button" className="bin-restore" title={t("sidebar.restore")} onClick={() => props.onRestore(entry.node.id)}>
                    <RotateCcw className="size-3.5" />
                  </button>
                  <button
                    type="button"
                    className="bin-delete text-destructive"
                    title={t("sidebar.deleteForever")}
                    onClick={() =>
                      setConfirm({
                        title: t("sidebar.deleteForever"),
                        message: t(entry.node.children.length > 0 ? "sidebar.deleteForeverMessageWithChildren" : "sidebar.deleteForeverMessage", {
                          title: entry.node.title,
                        }),
                        confirmLabel: t("sidebar.deleteForever"),
                        danger: true,
                        onConfirm: () => props.onDeleteForever(entry.node.id),
                      })
                    }
                  >
                    <Trash2 className="size-3.5" />
                  </button>
                </div>
              ))}
            </div>
          )}
        </>
      )}

      {confirm !== null && (
        <ConfirmDialog
          {...confirm}
          onConfirm={() => {
            setConfirm(null);
            confirm.onConfirm();
          }}
          onCancel={() => setConfirm(null)}
        />
      )}
    </aside>
  );
}
