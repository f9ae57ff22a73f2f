import { useCallback, useEffect, useMemo, useState } from "react";
import { useLatest } from "../hooks/useLatest";
import { resolveLanguage, setCurrentLanguage, type UiLanguage } from "../i18n";
import {
  bodyClassName,
  type EffectiveTheme,
  loadSettings,
  readSystemPrefersDark,
  type Settings,
  saveSettings,
  effectiveTheme as themeFor,
  watchSystemColorScheme,
} from "../lib/appSettings";

export interface FrameSettings {
  settings: Settings;
  /** Replaces the settings and stores them at once. */
  changeSettings: (next: Settings) => void;
  /** Changes some settings of the latest ones. */
  patchSettings: (fields: Partial<Settings>) => void;
  flipSidebar: () => void;
  language: UiLanguage;
  effectiveTheme: EffectiveTheme;
}

/**
 * The settings object and what follows from it: the language (set for texts looked up outside components
 * at every render, as those read it when they run), the effective theme and the document body's classes.
 */
export function useFrameSettings(saveEditorNow: () => void): FrameSettings {
  const [settings, setSettings] = useState<Settings>(loadSettings);
  const [systemPrefersDark, setSystemPrefersDark] = useState(readSystemPrefersDark);
  const latest = useLatest(settings);

  const language = resolveLanguage(settings.language);
  setCurrentLanguage(language);
  const effectiveTheme = themeFor(settings.theme, systemPrefersDark);

  const changeSettings = useCallback(
    (next: Settings) => {
      // A new language makes a new editor, which must start from the document with its last change.
      if (resolveLanguage(next.language) !== resolveLanguage(latest.current.language)) saveEditorNow();
      latest.current = next;
      setSettings(next);
      saveSettings(next);
    },
    [latest, saveEditorNow],
  );

  const patchSettings = useCallback(
    (fields: Partial<Settings>) => changeSettings({ ...latest.current, ...fields }),
    [changeSettings, latest],
  );
  const flipSidebar = useCallback(
    () => patchSettings({ sidebarCollapsed: !latest.current.sidebarCollapsed }),
    [latest, patchSettings],
  );

  useEffect(() => watchSystemColorScheme(setSystemPrefersDark), []);

  const bodyClasses = bodyClassName(settings, effectiveTheme);
  useEffect(() => {
    document.body.className = bodyClasses;
  }, [bodyClasses]);

  return useMemo(
    () => ({ settings, changeSettings, patchSettings, flipSidebar, language, effectiveTheme }),
    [settings, changeSettings, patchSettings, flipSidebar, language, effectiveTheme],
  );
}
