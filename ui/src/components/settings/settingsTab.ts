// What every tab of the settings dialog receives, and the translation of a choice list's labels.
import { useI18n } from "../../i18n";
import type { Settings } from "../../lib/appSettings";
import type { ShownOption } from "./settingsLayout";
import type { SettingOption } from "./settingsOptions";

export interface SettingsTabProps {
  settings: Settings;
  /** Reports the current settings with one key replaced. */
  set: <K extends keyof Settings>(key: K, value: Settings[K]) => void;
}

export function useTranslatedOptions<V>(options: readonly SettingOption<V>[]): ShownOption<V>[] {
  const { t } = useI18n();
  return options.map(({ v, label }) => ({ v, label: t(label) }));
}
