// The page tree: one row per node, children under expanded nodes, inline rename, drag and drop between
// rows and file drops onto rows or onto the tree's free area.

import { useEffect, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { ChevronRight, FolderPlus, Pencil, Plus, Trash2 } from "lucide-react";
import { useI18n } from "../../i18n";
import { findNode, type DropPosition } from "../../lib/pageTree";
import type { PageNode } from "../../lib/records";
import { cn } from "../../lib/utils";
import { NodeIcon } from "./NodeIcon";
import { committedTitle, dropPosition } from "./sidebarRules";
import type { SidebarTreeActions } from "./sidebarProps";

export interface SidebarTreeProps {
  pages: PageNode[];
  selectedId: string | null;
  collapsed: ReadonlySet<string>;
  autoRenameId: string | null;
  actions: SidebarTreeActions;
  /** Imports the dropped files under the parent, or at the top level for null. */
  onDropFiles: (files: File[], parentId: string | null) => void;
}

interface DropTarget {
  id: string;
  pos: DropPosition;
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer.types).includes("Files");
}

export function SidebarTree(props: SidebarTreeProps) {
  const { t } = useI18n();
  const actions = props.actions;
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [renameText, setRenameText] = useState("");
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<DropTarget | null>(null);
  // The rename that Enter, Escape or the loss of focus ends first; the others then find nothing to end.
  const activeRename = useRef<string | null>(null);

  const pagesRef = useRef(props.pages);
  pagesRef.current = props.pages;

  function startRename(id: string) {
    activeRename.current = id;
    setRenamingId(id);
    setRenameText(findNode(pagesRef.current, id)?.title ?? "");
  }

  useEffect(() => {
    if (props.autoRenameId !== null) startRename(props.autoRenameId);
  }, [props.autoRenameId]);

  function endRename(id: string, commit: boolean) {
    if (activeRename.current !== id) return;
    activeRename.current = null;
    setRenamingId(null);
    if (commit) actions.onRename(id, committedTitle(renameText, t("sidebar.untitled")));
  }

  function clearDrag() {
    setDraggingId(null);
    setDropTarget(null);
  }

  function renderRow(node: PageNode, depth: number) {
    const expanded = !props.collapsed.has(node.id);
    const hasChildren = node.children.length > 0;
    const renaming = renamingId === node.id;
    const isFolder = node.kind === "folder";

    const onDragOver = (event: DragEvent<HTMLDivElement>) => {
      if (carriesFiles(event)) {
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
        setDropTarget({ id: node.id, pos: "inside" });
      } else if (draggingId !== null && draggingId !== node.id) {
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        const rect = event.currentTarget.getBoundingClientRect();
        setDropTarget({ id: node.id, pos: dropPosition(node.kind, rect.height, event.clientY - rect.top) });
      }
    };

    const onDragLeave = (event: DragEvent<HTMLDivElement>) => {
      const next = event.relatedTarget;
      if (next instanceof Node && event.currentTarget.contains(next)) return;
      setDropTarget((target) => (target?.id === node.id ? null : target));
    };

    const onDrop = (event: DragEvent<HTMLDivElement>) => {
      event.preventDefault();
      event.stopPropagation();
      if (carriesFiles(event)) {
        props.onDropFiles(Array.from(event.dataTransfer.files), node.id);
      } else if (draggingId !== null) {
        const rect = event.currentTarget.getBoundingClientRect();
        const pos =
          dropTarget?.id === node.id ? dropTarget.pos : dropPosition(node.kind, rect.height, event.clientY - rect.top);
        actions.onMove(draggingId, node.id, pos);
      }
      clearDrag();
    };

    const onContextMenu = (event: MouseEvent) => {
      event.preventDefault();
      event.stopPropagation();
      actions.onContextMenu(node, event.clientX, event.clientY);
    };

    const onRenameKey = (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === "Enter") {
        event.preventDefault();
        endRename(node.id, true);
      } else if (event.key === "Escape") {
        event.preventDefault();
        endRename(node.id, false);
      }
    };

    const stop = (event: MouseEvent) => event.stopPropagation();

    return (
      <div key={node.id}>
        <div
          className={cn(
            "tree-row flex items-center gap-1 py-1 pr-1.5",
            node.id === props.selectedId && "selected",
            isFolder && "folder",
            dropTarget?.id === node.id && `drop-${dropTarget.pos}`,
            draggingId === node.id && "dragging",
          )}
          style={{ paddingLeft: 6 + 14 * depth }}
          data-id={node.id}
          draggable={!renaming}
          onClick={() => actions.onSelect(node)}
          onContextMenu={onContextMenu}
          onDragStart={(event) => {
            setDraggingId(node.id);
            event.dataTransfer.effectAllowed = "move";
          }}
          onDragOver={onDragOver}
          onDragLeave={onDragLeave}
          onDrop={onDrop}
          onDragEnd={clearDrag}
        >
          <span
            className={cn("twisty inline-flex size-4 items-center justify-center", !hasChildren && "empty", expanded && "open")}
            onClick={(event) => {
              event.stopPropagation();
              if (hasChildren) actions.onToggleExpand(node.id);
            }}
          >
            {hasChildren && <ChevronRight className="size-3" aria-hidden="true" />}
          </span>
          <NodeIcon node={node} />
          {renaming ? (
            <input
              className="rename-input min-w-0 flex-1 rounded-sm px-1"
              value={renameText}
              placeholder={t(isFolder ? "sidebar.folderName" : "sidebar.untitled")}
              ref={(input) => {
                if (input !== null && document.activeElement !== input) {
                  input.focus();
                  input.select();
                }
              }}
              onChange={(event) => setRenameText(event.target.value)}
              onKeyDown={onRenameKey}
              onBlur={() => endRename(node.id, true)}
              onClick={stop}
            />
          ) : (
            <>
              <span className="tree-title min-w-0 flex-1 truncate">{node.title === "" ? t("sidebar.untitled") : node.title}</span>
              <span className="row-actions flex shrink-0 items-center gap-0.5" onClick={stop}>
                <RowAction label={t("sidebar.addPageInside")} onClick={() => actions.onNewPage(node.id)}>
                  <Plus className="size-3.5" />
                </RowAction>
                {isFolder && (
                  <RowAction label={t("sidebar.addFolderInside")} onClick={() => actions.onNewFolder(node.id)}>
                    <FolderPlus className="size-3.5" />
                  </RowAction>
                )}
                <RowAction label={t("sidebar.rename")} onClick={() => startRename(node.id)}>
                  <Pencil className="size-3.5" />
                </RowAction>
                <RowAction label={t("sidebar.moveToBin")} onClick={() => actions.onDelete(node.id)}>
                  <Trash2 className="size-3.5" />
                </RowAction>
              </span>
            </>
          )}
        </div>
        {expanded && node.children.map((child) => renderRow(child, depth + 1))}
      </div>
    );
  }

  return (
    <div
      className="tree min-h-0 flex-1 overflow-y-auto"
      onDragOver={(event) => {
        if (draggingId !== null || carriesFiles(event)) event.preventDefault();
      }}
      onDrop={(event) => {
        event.preventDefault();
        if (carriesFiles(event)) props.onDropFiles(Array.from(event.dataTransfer.files), null);
        clearDrag();
      }}
    >
      {props.pages.length === 0 ? (
        <div className="empty-hint">{t("sidebar.noPagesYet")}</div>
      ) : (
        props.pages.map((node) => renderRow(node, 0))
      )}
    </div>
  );
}

export function RowAction(props: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className="inline-flex size-5 items-center justify-center rounded-sm"
      title={props.label}
      aria-label={props.label}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
