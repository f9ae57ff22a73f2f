// One row of the page tree. Rows are drawn only while in view and again only when what they show changes,
// so a row receives plain values and handlers that stay the same for the tree's life.

import { memo, type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { ChevronRight, FolderPlus, Pencil, Plus, Trash2 } from "lucide-react";
import { useI18n } from "../../i18n";
import type { DropPosition } from "../../lib/pageTree";
import type { PageNode } from "../../lib/records";
import { cn } from "../../lib/utils";
import { NodeIcon } from "./NodeIcon";

/** The tree's handlers for its rows; they read the tree's latest state when they run. */
export interface RowHandlers {
  select: (node: PageNode) => void;
  toggle: (id: string) => void;
  newPage: (id: string) => void;
  newFolder: (id: string) => void;
  startRename: (id: string) => void;
  changeRename: (text: string) => void;
  endRename: (id: string, commit: boolean) => void;
  moveToBin: (id: string) => void;
  contextMenu: (node: PageNode, event: MouseEvent) => void;
  dragStart: (id: string, event: DragEvent<HTMLDivElement>) => void;
  dragOver: (node: PageNode, event: DragEvent<HTMLDivElement>) => void;
  dragLeave: (id: string, event: DragEvent<HTMLDivElement>) => void;
  drop: (node: PageNode, event: DragEvent<HTMLDivElement>) => void;
  dragEnd: () => void;
}

export interface TreeRowProps {
  node: PageNode;
  depth: number;
  /** The row's offset from the top of the tree's content. */
  top: number;
  selected: boolean;
  expanded: boolean;
  /** The text of the inline rename, or null while the row is not being renamed. */
  renameText: string | null;
  dropPos: DropPosition | null;
  dragging: boolean;
  /** The workspace can only be read: the row is not dragged and offers no actions. */
  readOnly: boolean;
  handlers: RowHandlers;
}

const stop = (event: MouseEvent) => event.stopPropagation();

export const TreeRow = memo(function TreeRow(props: TreeRowProps) {
  const { t } = useI18n();
  const { node, handlers } = props;
  const hasChildren = node.children.length > 0;
  const renaming = props.renameText !== null;
  const isFolder = node.kind === "folder";

  const onRenameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      handlers.endRename(node.id, true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      handlers.endRename(node.id, false);
    }
  };

  return (
    <div className="tree-line absolute inset-x-0 top-0" style={{ transform: `translateY(${props.top}px)` }}>
      <div
        className={cn(
          "tree-row flex items-center gap-1 py-1 pr-1.5",
          props.selected && "selected",
          isFolder && "folder",
          props.dropPos !== null && `drop-${props.dropPos}`,
          props.dragging && "dragging",
        )}
        style={{ paddingLeft: 6 + 14 * props.depth }}
        data-id={node.id}
        draggable={!renaming && !props.readOnly}
        onClick={() => handlers.select(node)}
        onContextMenu={(event) => handlers.contextMenu(node, event)}
        onDragStart={(event) => handlers.dragStart(node.id, event)}
        onDragOver={(event) => handlers.dragOver(node, event)}
        onDragLeave={(event) => handlers.dragLeave(node.id, event)}
        onDrop={(event) => handlers.drop(node, event)}
        onDragEnd={handlers.dragEnd}
      >
        <span
          className={cn(
            "twisty inline-flex size-4 items-center justify-center",
            !hasChildren && "empty",
            props.expanded && "open",
          )}
          onClick={(event) => {
            event.stopPropagation();
            if (hasChildren) handlers.toggle(node.id);
          }}
        >
          {hasChildren && <ChevronRight className="size-3" aria-hidden="true" />}
        </span>
        <NodeIcon node={node} />
        {renaming ? (
          <input
            className="rename-input min-w-0 flex-1 rounded-sm px-1"
            value={props.renameText ?? ""}
            placeholder={t(isFolder ? "sidebar.folderName" : "sidebar.untitled")}
            ref={(input) => {
              if (input !== null && document.activeElement !== input) {
                input.focus();
                input.select();
              }
            }}
            onChange={(event) => handlers.changeRename(event.target.value)}
            onKeyDown={onRenameKey}
            onBlur={() => handlers.endRename(node.id, true)}
            onClick={stop}
          />
        ) : (
          <>
            <span className="tree-title min-w-0 flex-1 truncate">
              {node.title === "" ? t("sidebar.untitled") : node.title}
            </span>
            {!props.readOnly && (
              <span className="row-actions flex shrink-0 items-center gap-0.5" onClick={stop}>
                <RowAction label={t("sidebar.addPageInside")} onClick={() => handlers.newPage(node.id)}>
                  <Plus className="size-3.5" />
                </RowAction>
                {isFolder && (
                  <RowAction label={t("sidebar.addFolderInside")} onClick={() => handlers.newFolder(node.id)}>
                    <FolderPlus className="size-3.5" />
                  </RowAction>
                )}
                <RowAction label={t("sidebar.rename")} onClick={() => handlers.startRename(node.id)}>
                  <Pencil className="size-3.5" />
                </RowAction>
                <RowAction label={t("sidebar.moveToBin")} onClick={() => handlers.moveToBin(node.id)}>
                  <Trash2 className="size-3.5" />
                </RowAction>
              </span>
            )}
          </>
        )}
      </div>
    </div>
  );
});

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
