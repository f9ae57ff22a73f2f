// The page tree: one row per node, children under expanded nodes, inline rename, drag and drop between
// rows and file drops onto rows or onto the tree's free area. It is drawn as a virtual list: only the
// rows in view (and a few beyond) are in the document, however large the workspace.

import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useI18n } from "../../i18n";
import { findNode, type DropPosition } from "../../lib/pageTree";
import type { PageNode } from "../../lib/records";
import { useLatest } from "../../hooks/useLatest";
import { TreeRow, type RowHandlers } from "./TreeRow";
import { committedTitle, dropPosition, treeLines } from "./sidebarRules";
import type { SidebarTreeActions } from "./sidebarProps";

export interface SidebarTreeProps {
  pages: PageNode[];
  selectedId: string | null;
  collapsed: ReadonlySet<string>;
  autoRenameId: string | null;
  /** The workspace can only be read: rows are neither renamed nor moved and offer no actions. */
  readOnly: boolean;
  actions: SidebarTreeActions;
  /** Imports the dropped files under the parent, or at the top level for null. */
  onDropFiles: (files: File[], parentId: string | null) => void;
}

interface DropTarget {
  id: string;
  pos: DropPosition;
}

/** A row's height with the gap below it (the rows' CSS: 28 px high, 4 px apart). */
const ROW_STRIDE = 32;
/** Rows drawn beyond each edge of the view, so a quick scroll shows no empty band. */
const OVERSCAN = 8;

/** The scroll offset that shows the row at the index whole, moving as little as needed. */
function scrolledToShow(scrollTop: number, viewHeight: number, index: number): number {
  const top = index * ROW_STRIDE;
  if (top < scrollTop) return top;
  return Math.max(scrollTop, top + ROW_STRIDE - viewHeight);
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer.types).includes("Files");
}

export function SidebarTree(props: SidebarTreeProps) {
  const { t } = useI18n();
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [renameText, setRenameText] = useState("");
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<DropTarget | null>(null);
  // The rename that Enter, Escape or the loss of focus ends first; the others then find nothing to end.
  const activeRename = useRef<string | null>(null);
  const scrollRef = useRef<HTMLDivElement>(null);

  const lines = useMemo(() => treeLines(props.pages, props.collapsed), [props.pages, props.collapsed]);
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_STRIDE,
    overscan: OVERSCAN,
    getItemKey: (index) => lines[index].node.id,
  });

  const latest = useLatest({ props, lines, renameText, draggingId, dropTarget, t });

  const handlers = useMemo<RowHandlers>(() => {
    const clearDrag = () => {
      setDraggingId(null);
      setDropTarget(null);
    };
    const startRename = (id: string) => {
      activeRename.current = id;
      setRenamingId(id);
      setRenameText(findNode(latest.current.props.pages, id)?.title ?? "");
    };
    return {
      select: (node) => latest.current.props.actions.onSelect(node),
      toggle: (id) => latest.current.props.actions.onToggleExpand(id),
      newPage: (id) => latest.current.props.actions.onNewPage(id),
      newFolder: (id) => latest.current.props.actions.onNewFolder(id),
      moveToBin: (id) => latest.current.props.actions.onDelete(id),
      startRename,
      changeRename: setRenameText,
      endRename: (id, commit) => {
        if (activeRename.current !== id) return;
        activeRename.current = null;
        setRenamingId(null);
        const { props: current, renameText: text, t: translate } = latest.current;
        if (commit) current.actions.onRename(id, committedTitle(text, translate("sidebar.untitled")));
      },
      contextMenu: (node, event) => {
        event.preventDefault();
        event.stopPropagation();
        latest.current.props.actions.onContextMenu(node, event.clientX, event.clientY);
      },
      dragStart: (id, event) => {
        setDraggingId(id);
        event.dataTransfer.effectAllowed = "move";
      },
      dragOver: (node, event) => {
        const dragging = latest.current.draggingId;
        if (carriesFiles(event)) {
          event.preventDefault();
          event.dataTransfer.dropEffect = "copy";
          setDropTarget({ id: node.id, pos: "inside" });
        } else if (dragging !== null && dragging !== node.id) {
          event.preventDefault();
          event.dataTransfer.dropEffect = "move";
          const rect = event.currentTarget.getBoundingClientRect();
          setDropTarget({ id: node.id, pos: dropPosition(node.kind, rect.height, event.clientY - rect.top) });
        }
      },
      dragLeave: (id, event) => {
        const next = event.relatedTarget;
        if (next instanceof Node && event.currentTarget.contains(next)) return;
        setDropTarget((target) => (target?.id === id ? null : target));
      },
      drop: (node, event) => {
        event.preventDefault();
        event.stopPropagation();
        const { props: current, draggingId: dragging, dropTarget: target } = latest.current;
        if (carriesFiles(event)) {
          current.onDropFiles(Array.from(event.dataTransfer.files), node.id);
        } else if (dragging !== null) {
          const rect = event.currentTarget.getBoundingClientRect();
          const pos =
            target?.id === node.id ? target.pos : dropPosition(node.kind, rect.height, event.clientY - rect.top);
          current.actions.onMove(dragging, node.id, pos);
        }
        clearDrag();
      },
      dragEnd: clearDrag,
    };
  }, [latest]);

  // A rename started from outside (a new folder, the node menu) brings its row into view first.
  useEffect(() => {
    const id = props.autoRenameId;
    if (id === null) return;
    handlers.startRename(id);
    const index = latest.current.lines.findIndex((line) => line.node.id === id);
    const box = scrollRef.current;
    if (index >= 0 && box !== null) box.scrollTop = scrolledToShow(box.scrollTop, box.clientHeight, index);
  }, [props.autoRenameId, handlers, latest]);

  return (
    <div
      ref={scrollRef}
      className="tree min-h-0 flex-1 overflow-y-auto"
      onDragOver={(event) => {
        if (draggingId !== null || carriesFiles(event)) event.preventDefault();
      }}
      onDrop={(event) => {
        event.preventDefault();
        if (carriesFiles(event)) props.onDropFiles(Array.from(event.dataTransfer.files), null);
        setDraggingId(null);
        setDropTarget(null);
      }}
    >
      {lines.length === 0 ? (
        <div className="empty-hint">{t("sidebar.noPagesYet")}</div>
      ) : (
        <div className="tree-rows relative" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const { node, depth } = lines[item.index];
            return (
              <TreeRow
                key={node.id}
                node={node}
                depth={depth}
                top={item.start}
                selected={node.id === props.selectedId}
                expanded={!props.collapsed.has(node.id)}
                renameText={renamingId === node.id ? renameText : null}
                dropPos={dropTarget?.id === node.id ? dropTarget.pos : null}
                dragging={draggingId === node.id}
                readOnly={props.readOnly}
                handlers={handlers}
              />
            );
          })}
        </div>
      )}
    </div>
  );
}
