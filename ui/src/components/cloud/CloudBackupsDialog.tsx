import { CloudUpload, Download, LogIn, RefreshCw, X } from "lucide-react";
import { useState } from "react";
import { useI18n } from "../../i18n";
import type { BackupEntry, CloudAccount } from "../../lib/records";
import { appRootElement } from "../appRoot";
import { ConfirmDialog } from "../ConfirmDialog";
import { Button, Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../ui";
import { backupDisplayName, formatBackupDate, formatBackupSize } from "./backupFormat";
import { useCloudBackups, type CloudBackups } from "./useCloudBackups";
import "./cloud.css";

export interface CloudBackupsDialogProps {
  /** The open workspace's folder, or null while none is open. */
  workspacePath: string | null;
  /** A backup was restored into a new workspace folder at that path. */
  onRestored: (path: string) => void;
  onClose: () => void;
}

function BackupRow({ entry, cloud }: { entry: BackupEntry; cloud: CloudBackups }) {
  const { t, lang } = useI18n();
  const busy = cloud.busyAction !== null;
  return (
    <li
      className="backup-row flex items-center gap-2 rounded-md border px-3 py-2 hover:bg-muted"
      data-name={entry.name}
    >
      <div className="min-w-0 flex-1">
        <div className="backup-name truncate text-sm font-medium">{backupDisplayName(entry.name)}</div>
        <div className="backup-meta text-[11px] text-muted-foreground">
          {formatBackupDate(entry.lastModified, lang)} · {formatBackupSize(entry.size, lang)}
        </div>
      </div>
      <Button
        variant="outline"
        size="sm"
        className="backup-restore"
        title={t("cloud.restoreTooltip")}
        disabled={busy}
        onClick={() => cloud.restore(entry)}
      >
        <Download />
        {cloud.busyAction === entry.name ? "…" : t("cloud.restore")}
      </Button>
      <Button
        variant="ghost"
        size="sm"
        className="backup-delete text-muted-foreground hover:text-destructive"
        title={t("cloud.deleteTooltip")}
        aria-label={t("cloud.deleteTooltip")}
        disabled={busy}
        onClick={() => cloud.askDelete(entry)}
      >
        <X />
      </Button>
    </li>
  );
}

function SignedIn({
  account,
  cloud,
  workspacePath,
}: {
  account: CloudAccount;
  cloud: CloudBackups;
  workspacePath: string | null;
}) {
  const { t } = useI18n();
  const busy = cloud.busyAction !== null;
  return (
    <>
      <div className="flex items-center gap-1.5">
        <span className="cloud-account min-w-0 flex-1 truncate text-xs text-muted-foreground">
          {t("cloud.signedInAs")} <b className="text-foreground">{account.email || account.name}</b>
        </span>
        <Button
          variant="outline"
          size="sm"
          className="cloud-refresh"
          title={t("cloud.refreshList")}
          aria-label={t("cloud.refreshList")}
          disabled={busy}
          onClick={cloud.refreshBackups}
        >
          <RefreshCw />
        </Button>
        <Button
          size="sm"
          className="cloud-backup"
          title={workspacePath === null ? t("cloud.openWorkspaceFirst") : t("cloud.backupTooltip")}
          disabled={workspacePath === null || busy}
          onClick={cloud.backUp}
        >
          <CloudUpload />
          {cloud.busyAction === "backup" ? t("cloud.uploading") : t("cloud.backupNow")}
        </Button>
      </div>
      {cloud.backupList.length === 0 ? (
        <p className="cloud-empty my-4 text-center text-xs text-muted-foreground">{t("cloud.noBackups")}</p>
      ) : (
        <ul className="backup-list mt-1 flex flex-col gap-1">
          {cloud.backupList.map((entry, index) => (
            <BackupRow key={`${index}:${entry.name}`} entry={entry} cloud={cloud} />
          ))}
        </ul>
      )}
    </>
  );
}

/** Signing in to the cloud account, and backing up, restoring and deleting the open workspace's backups. */
export function CloudBackupsDialog({ workspacePath, onRestored, onClose }: CloudBackupsDialogProps) {
  const { t, lang } = useI18n();
  const [container] = useState(appRootElement);
  const cloud = useCloudBackups(workspacePath, onRestored);
  const { signedInAccount, pendingDelete } = cloud;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        container={container}
        aria-describedby={undefined}
        className="cloud-dialog inset-x-0 top-[calc(24px/var(--zoom,1))] mx-auto"
        // The delete confirmation lies inside the panel and takes Escape and presses for itself.
        onEscapeKeyDown={(event) => pendingDelete !== null && event.preventDefault()}
      >
        <DialogHeader>
          <DialogTitle>{t("cloud.title")}</DialogTitle>
        </DialogHeader>
        <DialogBody className="flex flex-col gap-4">
          {cloud.dialogError !== null && <div className="cloud-error">{cloud.dialogError}</div>}
          {signedInAccount !== null ? (
            <SignedIn account={signedInAccount} cloud={cloud} workspacePath={workspacePath} />
          ) : (
            <div className="flex flex-col items-start gap-3">
              <p className="text-sm leading-relaxed text-muted-foreground">{t("cloud.signInPitch")}</p>
              <Button size="sm" className="cloud-sign-in" disabled={cloud.busyAction !== null} onClick={cloud.signIn}>
                <LogIn />
                {cloud.busyAction === "signin" ? t("cloud.waitingForBrowser") : t("cloud.signIn")}
              </Button>
            </div>
          )}
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" className="cloud-close" onClick={onClose}>
            {t("common.close")}
          </Button>
        </DialogFooter>
        {pendingDelete !== null && (
          <ConfirmDialog
            danger
            title={t("cloud.deleteTitle")}
            message={t("cloud.deleteMessage", {
              name: backupDisplayName(pendingDelete.name),
              date: formatBackupDate(pendingDelete.lastModified, lang),
            })}
            confirmLabel={t("cloud.deleteForever")}
            onConfirm={cloud.confirmDelete}
            onCancel={() => cloud.askDelete(null)}
          />
        )}
      </DialogContent>
    </Dialog>
  );
}
