import { useI18n } from "../../i18n";
import { OptionButtons, SettingHint, SettingRow, SettingSection } from "./settingsLayout";
import { settingsOptions } from "./settingsOptions";
import { useTranslatedOptions, type SettingsTabProps } from "./settingsTab";

export function MarkdownTab({ settings, set }: SettingsTabProps) {
  const { t } = useI18n();
  const layouts = useTranslatedOptions(settingsOptions.exportLayout);
  const mappings = useTranslatedOptions(settingsOptions.importMapping);
  const levels = useTranslatedOptions(settingsOptions.splitLevel);
  const pastes = useTranslatedOptions(settingsOptions.paste);
  return (
    <>
      <SettingSection title={t("settings.export")}>
        <SettingRow label={t("settings.exportPageWithSubpages")}>
          <OptionButtons options={layouts} value={settings.mdExportLayout} onPick={(v) => set("mdExportLayout", v)} />
        </SettingRow>
        <SettingHint>{t("settings.exportHint")}</SettingHint>
      </SettingSection>
      <SettingSection title={t("settings.import")}>
        <SettingRow label={t("settings.importFileBecomes")}>
          <OptionButtons
            options={mappings}
            value={settings.mdImportMapping}
            onPick={(v) => set("mdImportMapping", v)}
          />
        </SettingRow>
        <SettingRow label={t("settings.importSplitAt")}>
          <OptionButtons
            options={levels}
            value={settings.mdSplitLevel}
            onPick={(v) => set("mdSplitLevel", v)}
            disabled={settings.mdImportMapping === "single"}
          />
        </SettingRow>
        <SettingHint>{t("settings.importHint")}</SettingHint>
      </SettingSection>
      <SettingSection title={t("settings.paste")}>
        <SettingRow label={t("settings.pasteMarkdownLooking")}>
          <OptionButtons options={pastes} value={settings.mdPasteBehavior} onPick={(v) => set("mdPasteBehavior", v)} />
        </SettingRow>
        <SettingHint>{t("settings.pasteHint")}</SettingHint>
      </SettingSection>
    </>
  );
}
