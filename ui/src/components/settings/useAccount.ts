// The settings dialog's view of the cloud account: read once when the dialog opens, changed by signing
// in or out. The sign-in itself lives in the core; closing the dialog does not stop one that runs.
import { useCallback, useEffect, useState } from "react";
import { cloudAccount, cloudLogin, cloudLogout } from "../../bridge/commands";
import { errorText } from "../../lib/errorText";
import type { CloudAccount } from "../../lib/records";

export interface AccountState {
  /** False until the core has answered whether someone is signed in. */
  known: boolean;
  signedIn: CloudAccount | null;
  busy: boolean;
  error: string | null;
  signIn: () => void;
  signOut: () => void;
}

export function useAccount(): AccountState {
  const [known, setKnown] = useState(false);
  const [signedIn, setSignedIn] = useState<CloudAccount | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    // A failed read counts as not signed in, without a message.
    cloudAccount()
      .then((account) => live && setSignedIn(account))
      .catch(() => live && setSignedIn(null))
      .finally(() => live && setKnown(true));
    return () => {
      live = false;
    };
  }, []);

  const signIn = useCallback(() => {
    setError(null);
    setBusy(true);
    cloudLogin()
      .then(setSignedIn)
      .catch((reason: unknown) => setError(errorText(reason)))
      .finally(() => setBusy(false));
  }, []);

  const signOut = useCallback(() => {
    cloudLogout()
      .then(() => setSignedIn(null))
      .catch((reason: unknown) => setError(errorText(reason)));
  }, []);

  return { known, signedIn, busy, error, signIn, signOut };
}
