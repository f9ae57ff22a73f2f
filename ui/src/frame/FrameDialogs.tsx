import { CloudBackupsDialog } from "../components/cloud/CloudBackupsDialog";
import { MarkdownOptionsDialog } from "../components/markdownOptions/MarkdownOptionsDialog";
import { SettingsDialog } from "../components/settings/SettingsDialog";
import type { Settings } from "../lib/appSettings";
import type { FrameDialogs as ShownDialogs } from "./useFrameDialogs";

export interface FrameDialogsProps {
  dialogs: ShownDialogs;
  /** For the settings dialog. */
  settings: Settings;
  onChangeSettings: (next: Settings) => void;
  /** For the cloud backups dialog: the workspace it backs up, and what opens a restored one. */
  workspacePath: string | null;
  onOpenRestored: (path: string) => void;
}

/** The settings, cloud backups and Markdown options dialogs while the frame shows them; each is created anew at opening. */
export function FrameDialogs({
  dialogs,
  settings,
  onChangeSettings,
  workspacePath,
  onOpenRestored,
}: FrameDialogsProps) {
  return (
    <>
      {dialogs.settingsOpen && (
        <SettingsDialog settings={settings} onChange={onChangeSettings} onClose={dialogs.closeSettings} />
      )}
      {dialogs.cloudDialogOpen && (
        <CloudBackupsDialog
          workspacePath={workspacePath}
          onRestored={(path) => {
            dialogs.closeCloudBackups();
            onOpenRestored(path);
          }}
          onClose={dialogs.closeCloudBackups}
        />
      )}
      {dialogs.optionsRequest !== null && (
        <MarkdownOptionsDialog
          key={dialogs.optionsRequest.id}
          kind={dialogs.optionsRequest.kind}
          title={dialogs.optionsRequest.title}
          onExport={(layout) => dialogs.answerMarkdownOptions(layout)}
          onImport={(mapping, level) => dialogs.answerMarkdownOptions({ mapping, level })}
          onCancel={() => dialogs.answerMarkdownOptions(null)}
        />
      )}
    </>
  );
}
