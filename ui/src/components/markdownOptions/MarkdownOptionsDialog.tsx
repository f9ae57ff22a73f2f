import { useState } from "react";
import { useI18n, type TextKey } from "../../i18n";
import type { MdExportLayout, MdImportMapping, MdSplitLevel } from "../../lib/appSettings";
import { cn } from "../../lib/utils";

export type ExportLayout = Exclude<MdExportLayout, "ask">;
export type ImportMapping = Exclude<MdImportMapping, "ask">;

export interface MarkdownOptionsDialogProps {
  kind: "import" | "export";
  title: string;
  onExport: (layout: ExportLayout) => void;
  onImport: (mapping: ImportMapping, level: MdSplitLevel) => void;
  onCancel: () => void;
}

const SPLIT_LEVELS: readonly MdSplitLevel[] = [1, 2, 3];

function Choice({ title, description, onClick }: { title: TextKey; description: TextKey; onClick: () => void }) {
  const { t } = useI18n();
  return (
    <button type="button" className="md-choice" onClick={onClick}>
      <div className="md-choice-title">{t(title)}</div>
      <div className="md-choice-desc">{t(description)}</div>
    </button>
  );
}

/**
 * Asks how a Markdown export or an import is laid out. The split level starts at H1 each time the dialog
 * is shown; choosing a level only chooses it, the answer comes with a choice button.
 */
export function MarkdownOptionsDialog({ kind, title, onExport, onImport, onCancel }: MarkdownOptionsDialogProps) {
  const { t } = useI18n();
  const [level, setLevel] = useState<MdSplitLevel>(1);
  return (
    <div className="modal-overlay" onClick={onCancel}>
      <div className="panel modal md-modal" onClick={(event) => event.stopPropagation()}>
        <div className="panel-title">{title}</div>
        {kind === "export" ? (
          <>
            <Choice
              title="mdOptions.folderTitle"
              description="mdOptions.folderDesc"
              onClick={() => onExport("folder")}
            />
            <Choice
              title="mdOptions.combinedTitle"
              description="mdOptions.combinedDesc"
              onClick={() => onExport("combined")}
            />
          </>
        ) : (
          <>
            <Choice
              title="mdOptions.singleTitle"
              description="mdOptions.singleDesc"
              onClick={() => onImport("single", level)}
            />
            <Choice
              title="mdOptions.splitTitle"
              description="mdOptions.splitDesc"
              onClick={() => onImport("split", level)}
            />
            <div className="field-row">
              <span className="field-name">{t("mdOptions.splitAt")}</span>
              <div className="seg">
                {SPLIT_LEVELS.map((choice) => (
                  <button
                    key={choice}
                    type="button"
                    className={cn(choice === level && "active")}
                    onClick={() => setLevel(choice)}
                  >
                    H{choice}
                  </button>
                ))}
              </div>
            </div>
          </>
        )}
        <div className="modal-actions">
          <button type="button" className="btn" onClick={onCancel}>
            {t("mdOptions.cancel")}
          </button>
        </div>
      </div>
    </div>
  );
}
