import { useMemo } from "react";
import { useLatest } from "../hooks/useLatest";
import type { Exchange, ExchangeContext } from "./exchange";
import { exportNode } from "./exportPages";
import { importDocument, importFileFromDialog, importFolderFromDialog } from "./importPages";
import { exportWorkspaceToZip, importWorkspaceFromZip } from "./workspaceArchive";

/**
 * The frame's imports and exports as callbacks made once: each operation runs with the frame's latest
 * context, read when it starts.
 */
export function useExchange(context: ExchangeContext): Exchange {
  const latest = useLatest(context);
  return useMemo(
    () => ({
      onImportFile: () => void importFileFromDialog(latest.current),
      onImportFolder: () => void importFolderFromDialog(latest.current),
      onImportMarkdown: (text, title, parentId) =>
        importDocument(latest.current, { kind: "markdown", text }, title, parentId),
      onImportDocx: (bytes, title, parentId) =>
        importDocument(latest.current, { kind: "docx", bytes }, title, parentId),
      onImportPdf: (bytes, title, parentId) => importDocument(latest.current, { kind: "pdf", bytes }, title, parentId),
      onImportWorkspace: () => void importWorkspaceFromZip(latest.current),
      onExportWorkspace: () => void exportWorkspaceToZip(latest.current),
      exportNode: (node) => exportNode(latest.current, node),
    }),
    [latest],
  );
}
