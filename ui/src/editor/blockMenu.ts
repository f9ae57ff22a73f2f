// The block context menu: its items, its target block and where it opens.
import { type MenuItem, placeMenu } from "../components/contextMenuPosition";
import type { TextKey } from "../i18n";
import { blocksToMarkdown } from "../convert/markdownConversions";
import { documentBlocks, documentFilters } from "../convert/documents";
import { fileOnDisk } from "../bridge/files";
import { openDialog } from "../bridge/host";
import { translateCurrent } from "../i18n/translate";
import { cursorBlock, insertBlocksHere, placeNewBlock } from "./insertBlocks";
import { newBlockOfType, newChart, newDiagram, newHeading, newHint } from "./newBlocks";
import type { PageBlock } from "../content/pageFile";
import type { QuorvelEditor } from "./schema";
import { selectWholeDocument } from "./selectAll";

// The block menu's size, which keeps it inside the window's right and bottom edges.
const MENU_SIZE = { width: 230, height: 260 };

/** Where the menu opens for a pointer at (clientX, clientY), in the zoomed page's pixels. */
export function blockMenuPosition(
  clientX: number,
  clientY: number,
  zoom: number,
  innerWidth: number,
  innerHeight: number,
): { x: number; y: number } {
  return placeMenu(clientX, clientY, zoom, innerWidth, innerHeight, MENU_SIZE);
}

/** The block a menu entry acts on: the clicked block while it exists, else the cursor's, else the last one. */
export function blockMenuTarget(editor: QuorvelEditor, blockId: string | null) {
  return (
    (blockId === null ? undefined : editor.getBlock(blockId)) ?? cursorBlock(editor) ?? editor.document.at(-1) ?? null
  );
}

/** Converts a chosen document and inserts it at the cursor's block; a failure inserts nothing. */
export async function importFileHere(editor: QuorvelEditor): Promise<void> {
  try {
    const path = await openDialog({
      title: translateCurrent("editor.dlgImportHere"),
      multiple: false,
      filters: documentFilters("editor"),
    });
    if (typeof path !== "string") return;
    insertBlocksHere(editor, await documentBlocks(fileOnDisk(path)), null);
  } catch {
    // Neither a failed read nor a failed conversion is reported.
  }
}

/** Writes the whole page as Markdown to the system clipboard; a failure is not reported. */
export async function copyPageAsMarkdown(editor: QuorvelEditor): Promise<void> {
  try {
    await navigator.clipboard.writeText(await blocksToMarkdown(editor.document as PageBlock[]));
  } catch {
    // The clipboard refused the text.
  }
}

export interface BlockMenuContext {
  editor: QuorvelEditor;
  t: (key: TextKey) => string;
  /** The page can only be read: the entries that would change it are disabled. */
  readOnly: boolean;
  onExportPage?: () => void;
}

export function blockMenuItems(context: BlockMenuContext, blockId: string | null): MenuItem[] {
  const { editor, t, readOnly, onExportPage } = context;
  const insert = (block: PageBlock) => () => {
    const target = blockMenuTarget(editor, blockId);
    if (target !== null) placeNewBlock(editor, target, block, "after");
  };
  const remove = () => {
    const target = blockMenuTarget(editor, blockId);
    if (target !== null) editor.removeBlocks([target]);
    editor.focus();
  };
  const items: MenuItem[] = [
    { label: t("editor.ctxSelectAll"), onClick: () => selectWholeDocument(editor) },
    {
      label: t("editor.ctxInsertBlock"),
      disabled: readOnly,
      children: [
        { label: t("editor.ctxHeading1"), onClick: insert(newHeading(1)) },
        { label: t("editor.ctxHeading2"), onClick: insert(newHeading(2)) },
        { label: t("editor.ctxHeading3"), onClick: insert(newHeading(3)) },
        { label: t("editor.ctxParagraph"), onClick: insert(newBlockOfType("paragraph")) },
        { label: t("editor.ctxBulletList"), onClick: insert(newBlockOfType("bulletListItem")) },
        { label: t("editor.ctxNumberedList"), onClick: insert(newBlockOfType("numberedListItem")) },
        { label: t("editor.ctxQuote"), onClick: insert(newBlockOfType("quote")) },
        { label: t("editor.ctxCodeBlock"), onClick: insert(newBlockOfType("codeBlock")) },
        { label: t("editor.ctxHint"), onClick: insert(newHint()) },
        { label: t("visuals.diagramTitle"), onClick: insert(newDiagram()) },
        { label: t("visuals.chartTitle"), onClick: insert(newChart()) },
      ],
    },
    { label: t("editor.ctxDeleteBlock"), danger: true, disabled: readOnly, onClick: remove },
    { label: "", sep: true },
    { label: t("editor.ctxImportHere"), disabled: readOnly, onClick: () => void importFileHere(editor) },
    { label: t("editor.ctxCopyMarkdown"), onClick: () => void copyPageAsMarkdown(editor) },
  ];
  if (onExportPage !== undefined) items.push({ label: t("editor.ctxExportPage"), onClick: onExportPage });
  return items;
}
