// The cloud dialog's controller: the account and backup list as last read from the core, the one action
// that may run at a time, and the last failure's text exactly as the core gave it.
import { useCallback, useEffect, useRef, useState } from "react";
import { useI18n } from "../../i18n";
import {
  cloudAccount,
  cloudBackup,
  cloudDeleteBackup,
  cloudListBackups,
  cloudLogin,
  cloudRestore,
} from "../../bridge/commands";
import { errorText } from "../../lib/errorText";
import { openDialog } from "../../bridge/host";
import type { BackupEntry, BackupList, CloudAccount } from "../../lib/records";

/** "signin", "backup", "delete", or the name of the backup being restored. */
export type BusyAction = "signin" | "backup" | "delete" | (string & {});

const NO_BACKUPS: BackupList = { names: [], sizes: [], lastModified: [] };

/** The backup at the index of the list. */
export function backupAt(list: BackupList, index: number): BackupEntry {
  return { name: list.names[index], size: list.sizes[index], lastModified: list.lastModified[index] };
}

export interface CloudBackups {
  signedInAccount: CloudAccount | null;
  backupList: BackupList;
  busyAction: BusyAction | null;
  dialogError: string | null;
  pendingDelete: BackupEntry | null;
  refreshBackups: () => void;
  signIn: () => void;
  backUp: () => void;
  restore: (entry: BackupEntry) => void;
  askDelete: (entry: BackupEntry | null) => void;
  confirmDelete: () => void;
}

export function useCloudBackups(workspacePath: string | null, onRestored: (path: string) => void): CloudBackups {
  const { t } = useI18n();
  const [signedInAccount, setSignedInAccount] = useState<CloudAccount | null>(null);
  const [backupList, setBackupList] = useState<BackupList>(NO_BACKUPS);
  const [busyAction, setBusyAction] = useState<BusyAction | null>(null);
  const [dialogError, setDialogError] = useState<string | null>(null);
  const [pendingDelete, setPendingDelete] = useState<BackupEntry | null>(null);
  // A restore that ends after the dialog has closed still opens its workspace.
  const onRestoredRef = useRef(onRestored);
  onRestoredRef.current = onRestored;

  const refreshBackups = useCallback(async () => {
    setDialogError(null);
    // The list is asked for beside the account, not after it, and counts only when someone is signed in.
    const listed = cloudListBackups();
    listed.catch(() => {});
    try {
      const account = await cloudAccount();
      setSignedInAccount(account);
      if (account !== null) setBackupList(await listed);
    } catch (reason) {
      setDialogError(errorText(reason));
    }
  }, []);

  useEffect(() => {
    void refreshBackups();
  }, [refreshBackups]);

  const runAction = (kind: BusyAction, work: () => Promise<void>) => {
    setBusyAction(kind);
    setDialogError(null);
    work()
      .catch((reason: unknown) => setDialogError(errorText(reason)))
      .finally(() => setBusyAction(null));
  };

  const signIn = () =>
    runAction("signin", async () => {
      setSignedInAccount(await cloudLogin());
      setBackupList(await cloudListBackups());
    });

  const backUp = () => {
    if (workspacePath === null) return;
    runAction("backup", async () => {
      await cloudBackup(workspacePath);
      setBackupList(await cloudListBackups());
    });
  };

  const restore = (entry: BackupEntry) =>
    runAction(entry.name, async () => {
      const folder = await openDialog({ directory: true, multiple: false, title: t("cloud.chooseRestoreFolder") });
      if (typeof folder !== "string") return;
      onRestoredRef.current(await cloudRestore(entry.name, folder));
    });

  const confirmDelete = () => {
    const entry = pendingDelete;
    if (entry === null) return;
    runAction("delete", async () => {
      setPendingDelete(null);
      await cloudDeleteBackup(entry.name);
      setBackupList(await cloudListBackups());
    });
  };

  return {
    signedInAccount,
    backupList,
    busyAction,
    dialogError,
    pendingDelete,
    refreshBackups: () => void refreshBackups(),
    signIn,
    backUp,
    restore,
    askDelete: setPendingDelete,
    confirmDelete,
  };
}
