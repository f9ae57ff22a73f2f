import { useRef, useState } from "react";
import { ChevronRight } from "lucide-react";
import { cn } from "../lib/utils";
import type { MenuItem } from "./contextMenuPosition";
import { useMenuDismiss } from "./menuDismiss";

const PANEL = "min-w-48 rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-lg";

function Entries(props: { items: MenuItem[]; onClose: () => void }) {
  return (
    <>
      {props.items.map((item, index) =>
        item.sep ? (
          <div key={`sep-${index}`} role="separator" className="my-1 h-px bg-border" />
        ) : (
          <ContextMenuItem key={`${index}-${item.label}`} item={item} onClose={props.onClose} />
        ),
      )}
    </>
  );
}

/** One entry of a context menu; an entry with children opens its sub-menu while hovered. */
export function ContextMenuItem(props: { item: MenuItem; onClose: () => void }) {
  const { item, onClose } = props;
  const [subOpen, setSubOpen] = useState(false);
  const hasChildren = item.children !== undefined && item.children.length > 0;
  return (
    <div
      className="relative"
      onMouseEnter={() => hasChildren && setSubOpen(true)}
      onMouseLeave={() => hasChildren && setSubOpen(false)}
    >
      <button
        type="button"
        role="menuitem"
        disabled={item.disabled}
        data-danger={item.danger ? "" : undefined}
        className={cn(
          "flex w-full items-center justify-between rounded-sm px-2 py-1.5 text-left text-sm",
          item.danger ? "text-destructive hover:bg-destructive/10" : "hover:bg-muted",
          item.disabled && "pointer-events-none opacity-50",
        )}
        onClick={() => {
          if (hasChildren || item.disabled) return;
          item.onClick?.();
          onClose();
        }}
      >
        <span>{item.label}</span>
        {hasChildren && <ChevronRight className="size-3.5" />}
      </button>
      {hasChildren && subOpen && (
        <div className={cn(PANEL, "absolute top-0 left-full min-w-40")}>
          <Entries items={item.children!} onClose={onClose} />
        </div>
      )}
    </div>
  );
}

/** The frame's context menu; it goes away as `useMenuDismiss` says. */
export function ContextMenu(props: { x: number; y: number; items: MenuItem[]; onClose: () => void }) {
  const panelRef = useRef<HTMLDivElement>(null);
  useMenuDismiss(panelRef, props.onClose);

  return (
    <div
      ref={panelRef}
      role="menu"
      className={cn(PANEL, "context-menu fixed z-60")}
      style={{ left: props.x, top: props.y }}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      <Entries items={props.items} onClose={props.onClose} />
    </div>
  );
}
