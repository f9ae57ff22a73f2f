// The block context menu's state and view: a right click in the editor opens it, as the frame's menu rule
// says (`useMenuDismiss`, through `ContextMenu`); Shift keeps the web view's own menu.
import { useCallback, useState, type MouseEvent } from "react";
import { ContextMenu } from "../components/ContextMenu";
import { useI18n } from "../i18n";
import { blockMenuItems, blockMenuPosition } from "./blockMenu";
import type { QuorvelEditor } from "./schema";
import { zoomOf } from "./zoom";

/** An open block menu: where it is drawn and the block it was opened on, if any. */
export interface BlockMenuState {
  x: number;
  y: number;
  blockId: string | null;
}

/** The id of the block around a right-clicked element, or null outside blocks. */
export function blockIdAt(target: EventTarget | null): string | null {
  if (!(target instanceof Element)) return null;
  return target.closest("[data-id]")?.getAttribute("data-id") ?? null;
}

export function useBlockMenu() {
  const [menu, setMenu] = useState<BlockMenuState | null>(null);
  const onContextMenu = useCallback((event: MouseEvent) => {
    if (event.shiftKey) return;
    event.preventDefault();
    event.stopPropagation();
    const zoom = zoomOf(event.currentTarget);
    const position = blockMenuPosition(event.clientX, event.clientY, zoom, window.innerWidth, window.innerHeight);
    setMenu({ ...position, blockId: blockIdAt(event.target) });
  }, []);
  const close = useCallback(() => setMenu(null), []);
  return { menu, onContextMenu, close };
}

export function BlockMenu(props: {
  editor: QuorvelEditor;
  menu: BlockMenuState;
  readOnly: boolean;
  onExportPage?: () => void;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const { editor, menu, readOnly, onExportPage } = props;
  return (
    <ContextMenu
      x={menu.x}
      y={menu.y}
      items={blockMenuItems({ editor, t, readOnly, onExportPage }, menu.blockId)}
      onClose={props.onClose}
    />
  );
}
