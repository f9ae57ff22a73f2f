// The sidebar's pure rules: where a drop lands on a row, which dropped files are imported as what, the
// resize arithmetic and the texts of its two confirmations. The component only wires them to events.

import type { DropPosition } from "../../lib/pageTree";
import type { PageKind, PageNode, TrashEntry } from "../../lib/records";
import { SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH } from "../../lib/appSettings";
import { pluralKey, type TextKey, type TextValues } from "../../i18n";

/**
 * The drop position for a pointer y pixels below the top of a row h pixels high. Folder rows give a
 * larger band to "before" and "after", since dropping into a folder is easy to hit by accident.
 */
export function dropPosition(kind: PageKind, height: number, y: number): DropPosition {
  const share = kind === "folder" ? 0.3 : 0.25;
  if (y < height * share) return "before";
  if (y > height * (1 - share)) return "after";
  return "inside";
}

export type DroppedFileKind = "markdown" | "docx" | "pdf";

export interface DroppedFileRule {
  kind: DroppedFileKind;
  /** The file name without the ending that made it this kind. */
  title: string;
}

const FILE_RULES: readonly { kind: DroppedFileKind; pattern: RegExp }[] = [
  { kind: "markdown", pattern: /\.(md|markdown)$/i },
  { kind: "docx", pattern: /\.docx$/i },
  { kind: "pdf", pattern: /\.pdf$/i },
];

/** What a dropped file is imported as, by the end of its name in any case; null for other files. */
export function classifyDroppedFile(name: string): DroppedFileRule | null {
  for (const rule of FILE_RULES) {
    const match = rule.pattern.exec(name);
    if (match !== null) return { kind: rule.kind, title: name.slice(0, match.index) };
  }
  return null;
}

/** The width that a resize drag gives: pointer travel divided by the zoom, rounded and clamped. */
export function resizedWidth(startWidth: number, startX: number, pointerX: number, zoom: number): number {
  const width = Math.round(startWidth + (pointerX - startX) / zoom);
  return Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, width));
}

/** A CSS zoom value read as a factor; 1 for anything that is not a finite number above 0. */
export function zoomFactorOf(value: string | null | undefined): number {
  const zoom = Number.parseFloat(value ?? "");
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

export interface ConfirmText {
  title: TextKey;
  message: TextKey;
  values: TextValues;
}

/** The texts of the Empty confirmation: singular for exactly one bin entry, whatever it holds. */
export function emptyBinConfirm(trash: readonly TrashEntry[]): ConfirmText {
  return {
    title: "sidebar.emptyBinTitle",
    message: pluralKey("sidebar.emptyBinMessage", trash.length),
    values: { count: trash.length },
  };
}

/** The texts of a delete-forever confirmation; untitledText stands in for an empty title. */
export function deleteForeverConfirm(node: PageNode, untitledText: string): ConfirmText {
  return {
    title: "sidebar.deleteForever",
    message: node.children.length > 0 ? "sidebar.deleteForeverMessageWithChildren" : "sidebar.deleteForeverMessage",
    values: { title: node.title === "" ? untitledText : node.title },
  };
}

/** The title a committed rename reports: the trimmed text, or the untitled text when that is empty. */
export function committedTitle(text: string, untitledText: string): string {
  const title = text.trim();
  return title === "" ? untitledText : title;
}

/** A row of the drawn tree: a node and its depth. */
export interface TreeLine {
  node: PageNode;
  depth: number;
}

/** The rows of the tree in the order drawn: every node whose ancestors are all expanded, pre-order. */
export function treeLines(forest: readonly PageNode[], collapsed: ReadonlySet<string>): TreeLine[] {
  const lines: TreeLine[] = [];
  const walk = (nodes: readonly PageNode[], depth: number) => {
    for (const node of nodes) {
      lines.push({ node, depth });
      if (!collapsed.has(node.id)) walk(node.children, depth + 1);
    }
  };
  walk(forest, 0);
  return lines;
}
