import { LogIn, LogOut } from "lucide-react";
import { useI18n } from "../../i18n";
import { Button } from "../ui";
import { SettingHint, SettingRow, SettingSection } from "./settingsLayout";
import type { AccountState } from "./useAccount";

export interface AccountTabProps {
  account: AccountState;
}

export function AccountTab({ account }: AccountTabProps) {
  const { t } = useI18n();
  const { known, signedIn, busy, error } = account;
  const shownName = signedIn ? signedIn.email || signedIn.name || t("settings.accountFallback") : "";
  return (
    <SettingSection title={t("settings.cloudAccount")}>
      {!known ? (
        <p className="text-xs text-muted-foreground">{t("common.loading")}</p>
      ) : signedIn ? (
        <>
          <SettingRow label={t("settings.signedInAs")}>
            <span className="account-name min-w-0 truncate text-[13px] font-medium">{shownName}</span>
          </SettingRow>
          <div>
            <Button size="xs" variant="outline" className="sign-out" onClick={account.signOut}>
              <LogOut />
              {t("settings.signOut")}
            </Button>
          </div>
        </>
      ) : (
        <>
          <p className="text-[13px] text-muted-foreground">{t("settings.signInIntro")}</p>
          <div>
            <Button size="xs" className="sign-in" disabled={busy} onClick={account.signIn}>
              <LogIn />
              {busy ? t("settings.waitingForBrowser") : t("settings.signInRegister")}
            </Button>
          </div>
        </>
      )}
      {error !== null && <p className="account-error text-xs text-destructive">{error}</p>}
      <SettingHint>{t("settings.accountHint")}</SettingHint>
    </SettingSection>
  );
}
