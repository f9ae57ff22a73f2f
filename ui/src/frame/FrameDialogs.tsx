import { CloudBackupsDialog } from "../components/cloud/CloudBackupsDialog";
import { MarkdownOptionsDialog } from "../components/markdownOptions/MarkdownOptionsDialog";
import { SettingsDialog } from "../components/settings/SettingsDialog";
import type { useFrame } from "./useFrame";

/** The settings, cloud backups and Markdown options dialogs while the frame shows them; each is created anew at opening. */
export function FrameDialogs({ frame }: { frame: ReturnType<typeof useFrame> }) {
  const { dialogs, appearance, workspace } = frame;
  return (
    <>
      {dialogs.settingsOpen && (
        <SettingsDialog
          settings={appearance.settings}
          onChange={appearance.changeSettings}
          onClose={dialogs.closeSettings}
        />
      )}
      {dialogs.cloudDialogOpen && (
        <CloudBackupsDialog
          workspacePath={workspace.workspacePath}
          onRestored={(path) => {
            // A restored workspace is a new folder: opening it remembers it first among the recent ones.
            dialogs.closeCloudBackups();
            void workspace.switchWorkspace(path);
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
