import { CloudUpload, Download, LogIn, RefreshCw, X } from "lucide-react";
import { type RefObject, useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useI18n } from "../../i18n";
import type { BackupEntry, CloudAccount } from "../../lib/records";
import { appRootElement } from "../appRoot";
import { ConfirmDialog } from "../ConfirmDialog";
import { Button, Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../ui";
import { backupDisplayName, formatBackupDate, formatBackupSize } from "./backupFormat";
import { backupAt, useCloudBackups, type CloudBackups } from "./useCloudBackups";
import "./cloud.css";

export interface CloudBackupsDialogProps {
  /** The open workspace's folder, or null while none is open. */
  workspacePath: string | null;
  /** A backup was restored into a new workspace folder at that path. */
  onRestored: (path: string) => void;
  onClose: () => void;
}

/** A row's height (its two lines of 20 and 16 px, 8 px padding and its border) and the gap below it. */
const ROW_HEIGHT = 54;
const ROW_GAP = 4;
/** Rows drawn beyond each edge of the view, so a quick scroll shows no empty band. */
const OVERSCAN = 8;

function BackupRow({ entry, cloud, top }: { entry: BackupEntry; cloud: CloudBackups; top: number }) {
  const { t, lang } = useI18n();
  const busy = cloud.busyAction !== null;
  return (
    <li
      className="backup-row absolute inset-x-0 top-0 box-border flex items-center gap-2 rounded-md border px-3 py-2 hover:bg-muted"
      style={{ height: ROW_HEIGHT, transform: `translateY(${top}px)` }}
      data-name={entry.name}
    >
      <div className="min-w-0 flex-1">
        <div className="backup-name truncate text-sm font-medium">{backupDisplayName(entry.name)}</div>
        <div className="backup-meta truncate text-[11px] leading-4 text-muted-foreground">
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

/**
 * The backups as a virtual list in the dialog's scrolling body: only the rows in view (and a few beyond) are in
 * the document, however many backups there are.
 */
function BackupList({ cloud, scrollRef }: { cloud: CloudBackups; scrollRef: RefObject<HTMLDivElement | null> }) {
  const listRef = useRef<HTMLUListElement>(null);
  // Where the list starts in the body's content, below the account row (and an error box while one shows).
  const [listTop, setListTop] = useState(0);
  useLayoutEffect(() => {
    const top = listRef.current?.offsetTop ?? 0;
    if (top !== listTop) setListTop(top);
  });
  const list = cloud.backupList;
  const virtualizer = useVirtualizer({
    count: list.names.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    gap: ROW_GAP,
    overscan: OVERSCAN,
    scrollMargin: listTop,
  });
  return (
    <ul ref={listRef} className="backup-list relative mt-1 shrink-0" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => (
        <BackupRow
          key={`${item.index}:${list.names[item.index]}`}
          entry={backupAt(list, item.index)}
          cloud={cloud}
          top={item.start - listTop}
        />
      ))}
    </ul>
  );
}

function SignedIn({
  account,
  cloud,
  workspacePath,
  scrollRef,
}: {
  account: CloudAccount;
  cloud: CloudBackups;
  workspacePath: string | null;
  scrollRef: RefObject<HTMLDivElement | null>;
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
      {cloud.backupList.names.length === 0 ? (
        <p className="cloud-empty my-4 text-center text-xs text-muted-foreground">{t("cloud.noBackups")}</p>
      ) : (
        <BackupList cloud={cloud} scrollRef={scrollRef} />
      )}
    </>
  );
}

/** Signing in to the cloud account, and backing up, restoring and deleting the open workspace's backups. */
export function CloudBackupsDialog({ workspacePath, onRestored, onClose }: CloudBackupsDialogProps) {
  const { t, lang } = useI18n();
  const [container] = useState(appRootElement);
  const cloud = useCloudBackups(workspacePath, onRestored);
  const bodyRef = useRef<HTMLDivElement>(null);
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
        <DialogBody ref={bodyRef} className="relative flex flex-col gap-4">
          {cloud.dialogError !== null && <div className="cloud-error">{cloud.dialogError}</div>}
          {signedInAccount !== null ? (
            <SignedIn account={signedInAccount} cloud={cloud} workspacePath={workspacePath} scrollRef={bodyRef} />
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
