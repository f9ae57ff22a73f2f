import { useState } from "react";
import { useI18n } from "../../i18n";
import type { Settings } from "../../lib/appSettings";
import { appRootElement } from "../appRoot";
import {
  Button,
  Dialog,
  DialogBody,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { AboutTab } from "./AboutTab";
import { AccountTab } from "./AccountTab";
import { AppearanceTab } from "./AppearanceTab";
import { MarkdownTab } from "./MarkdownTab";
import { SettingRow, SettingSection } from "./settingsLayout";
import { useAccount } from "./useAccount";

export interface SettingsDialogProps {
  settings: Settings;
  /** Receives the whole new settings object; the frame applies and stores it at once. */
  onChange: (settings: Settings) => void;
  onClose: () => void;
}

const TAB_CONTENT = "settings-tab min-h-0 overflow-y-auto pr-1";

/** Every preference, the cloud account and the About page; created anew at every opening. */
export function SettingsDialog({ settings, onChange, onClose }: SettingsDialogProps) {
  const { t } = useI18n();
  const [pickerOpen, setPickerOpen] = useState(false);
  const [container] = useState(appRootElement);
  const account = useAccount();
  const set = <K extends keyof Settings>(key: K, value: Settings[K]) => onChange({ ...settings, [key]: value });

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        container={container}
        aria-describedby={undefined}
        className="settings-dialog top-[calc(24px/var(--zoom,1))] translate-y-0 sm:max-w-[min(448px,calc(100vw-48px))]"
      >
        <DialogHeader>
          <DialogTitle>{t("settings.title")}</DialogTitle>
        </DialogHeader>
        <DialogBody className="flex flex-col overflow-hidden">
          <Tabs defaultValue="appearance" className="min-h-0 flex-1">
            <TabsList className="w-full">
              <TabsTrigger value="appearance">{t("settings.tabAppearance")}</TabsTrigger>
              <TabsTrigger value="markdown">{t("settings.tabMarkdown")}</TabsTrigger>
              <TabsTrigger value="account">{t("settings.tabAccount")}</TabsTrigger>
              <TabsTrigger value="about">{t("settings.tabAbout")}</TabsTrigger>
            </TabsList>
            <TabsContent value="appearance" className={TAB_CONTENT}>
              <AppearanceTab settings={settings} set={set} pickerOpen={pickerOpen} onPickerOpen={setPickerOpen} />
            </TabsContent>
            <TabsContent value="markdown" className={TAB_CONTENT}>
              <MarkdownTab settings={settings} set={set} />
            </TabsContent>
            <TabsContent value="account" className={TAB_CONTENT}>
              <AccountTab account={account} />
            </TabsContent>
            <TabsContent value="about" className={TAB_CONTENT}>
              <AboutTab Section={SettingSection} Row={SettingRow} />
            </TabsContent>
          </Tabs>
        </DialogBody>
        <DialogFooter>
          <Button className="settings-done" onClick={onClose}>
            {t("common.done")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
