// The settings dialog's choice lists: each value with the text key of its label.
import type { TextKey } from "../../i18n";
import type {
  MdExportLayout,
  MdImportMapping,
  MdPasteBehavior,
  MdSplitLevel,
  PageWidth,
  ThemeSetting,
} from "../../lib/appSettings";

export interface SettingOption<V> {
  v: V;
  label: TextKey;
}

export const settingsOptions = {
  mode: [
    { v: "auto", label: "settings.optAuto" },
    { v: "light", label: "settings.optLight" },
    { v: "dark", label: "settings.optDark" },
  ] as const satisfies readonly SettingOption<ThemeSetting>[],
  pageWidth: [
    { v: "narrow", label: "settings.optNarrow" },
    { v: "wide", label: "settings.optWide" },
    { v: "full", label: "settings.optFull" },
  ] as const satisfies readonly SettingOption<PageWidth>[],
  exportLayout: [
    { v: "ask", label: "settings.optAsk" },
    { v: "folder", label: "settings.optFolder" },
    { v: "combined", label: "settings.optCombined" },
  ] as const satisfies readonly SettingOption<MdExportLayout>[],
  importMapping: [
    { v: "ask", label: "settings.optAsk" },
    { v: "single", label: "settings.optSinglePage" },
    { v: "split", label: "settings.optSplit" },
  ] as const satisfies readonly SettingOption<MdImportMapping>[],
  splitLevel: [
    { v: 1, label: "settings.optH1" },
    { v: 2, label: "settings.optH2" },
    { v: 3, label: "settings.optH3" },
  ] as const satisfies readonly SettingOption<MdSplitLevel>[],
  paste: [
    { v: "ask", label: "settings.optAsk" },
    { v: "markdown", label: "settings.optMarkdown" },
    { v: "plain", label: "settings.optPlain" },
  ] as const satisfies readonly SettingOption<MdPasteBehavior>[],
};
