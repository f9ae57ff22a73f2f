import { SlidersHorizontal } from "lucide-react";
import { UI_LANGUAGES, useI18n } from "../../i18n";
import { ACCENT_SWATCHES, BASE_PRESETS, SPELLCHECK_LANGUAGES, UI_FONTS } from "../../lib/appSettings";
import { cn } from "../../lib/utils";
import { Button, Slider } from "../ui";
import { ColorPicker } from "./ColorPicker";
import { OptionButtons, SettingHint, SettingRow, SettingSection, type ShownOption } from "./settingsLayout";
import { settingsOptions } from "./settingsOptions";
import { useTranslatedOptions, type SettingsTabProps } from "./settingsTab";

/** The colour the picker starts from while the accent is the default or a swatch. */
const PICKER_START = "#7c9cff";

const RING = "ring-2 ring-ring ring-offset-1 ring-offset-background";

function choices<K extends string>(list: readonly { key: K; label: string }[]): ShownOption<K>[] {
  return list.map(({ key, label }) => ({ v: key, label }));
}

export interface AppearanceTabProps extends SettingsTabProps {
  pickerOpen: boolean;
  onPickerOpen: (open: boolean) => void;
}

function AccentSection({ settings, set, pickerOpen, onPickerOpen }: AppearanceTabProps) {
  const { t } = useI18n();
  const accent = settings.accent;
  const custom = accent !== "default" && !ACCENT_SWATCHES.includes(accent);
  const swatchBorder = "border border-black/20 dark:border-white/20";
  return (
    <SettingSection title={t("settings.accent")}>
      <div className="accent-row flex flex-wrap items-center gap-2">
        <Button
          size="xs"
          className="accent-default"
          variant={accent === "default" ? "default" : "outline"}
          onClick={() => {
            set("accent", "default");
            onPickerOpen(false);
          }}
        >
          {t("settings.accentDefault")}
        </Button>
        {ACCENT_SWATCHES.map((color) => (
          <button
            key={color}
            type="button"
            title={color}
            data-color={color}
            aria-pressed={accent === color}
            className={cn(
              "accent-swatch size-6 cursor-pointer rounded-md transition-transform hover:scale-110",
              swatchBorder,
              accent === color && RING,
            )}
            style={{ background: color }}
            onClick={() => set("accent", color)}
          />
        ))}
        <button
          type="button"
          title={t("settings.customColor")}
          aria-pressed={pickerOpen}
          className={cn(
            "accent-custom flex size-6 cursor-pointer items-center justify-center rounded-md transition-transform hover:scale-110",
            swatchBorder,
            (custom || pickerOpen) && RING,
          )}
          style={custom ? { background: accent } : undefined}
          onClick={() => onPickerOpen(!pickerOpen)}
        >
          <SlidersHorizontal className="size-3.5 text-white mix-blend-difference" />
        </button>
      </div>
      {pickerOpen && <ColorPicker value={custom ? accent : PICKER_START} onChange={(color) => set("accent", color)} />}
    </SettingSection>
  );
}

export function AppearanceTab(props: AppearanceTabProps) {
  const { t } = useI18n();
  const { settings, set } = props;
  const languages = UI_LANGUAGES.map(({ key, label }) => ({
    v: key,
    label: key === "auto" ? t("common.languageAuto") : label,
  }));
  const modes = useTranslatedOptions(settingsOptions.mode);
  const widths = useTranslatedOptions(settingsOptions.pageWidth);
  return (
    <>
      <SettingSection title={t("common.language")}>
        <OptionButtons options={languages} value={settings.language} onPick={(v) => set("language", v)} />
        <SettingHint>{t("common.languageHint")}</SettingHint>
      </SettingSection>
      <SettingSection title={t("settings.theme")}>
        <SettingRow label={t("settings.mode")}>
          <OptionButtons options={modes} value={settings.theme} onPick={(v) => set("theme", v)} />
        </SettingRow>
        <span className="text-[13px] text-muted-foreground">{t("settings.baseColor")}</span>
        <OptionButtons
          options={choices(BASE_PRESETS)}
          value={settings.basePreset}
          onPick={(v) => set("basePreset", v)}
        />
      </SettingSection>
      <AccentSection {...props} />
      <SettingSection title={t("settings.font")}>
        <OptionButtons
          options={choices(UI_FONTS)}
          value={settings.uiFont}
          onPick={(v) => set("uiFont", v)}
          render={(option) => (
            <span style={{ fontFamily: UI_FONTS.find((font) => font.key === option.v)?.family }}>{option.label}</span>
          )}
        />
        <SettingHint>{t("settings.fontHint")}</SettingHint>
      </SettingSection>
      <SettingSection title={t("settings.spellcheck")}>
        <OptionButtons
          options={choices(SPELLCHECK_LANGUAGES)}
          value={settings.spellcheck}
          onPick={(v) => set("spellcheck", v)}
        />
        <SettingHint>{t("settings.spellcheckHint")}</SettingHint>
      </SettingSection>
      <SettingSection title={t("settings.editor")}>
        <SettingRow label={t("settings.zoom")}>
          <div className="zoom-control flex w-56 items-center gap-3">
            <Slider min={80} max={160} step={5} value={[settings.zoom]} onValueChange={([zoom]) => set("zoom", zoom)} />
            <span className="zoom-value w-10 shrink-0 text-right text-xs text-muted-foreground tabular-nums">
              {settings.zoom}%
            </span>
          </div>
        </SettingRow>
        <SettingRow label={t("settings.pageWidth")}>
          <OptionButtons options={widths} value={settings.width} onPick={(v) => set("width", v)} />
        </SettingRow>
      </SettingSection>
    </>
  );
}
