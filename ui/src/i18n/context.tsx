import { createContext, useContext, useMemo, type ReactNode } from "react";
import { translate, type TextKey, type TextValues, type UiLanguage } from "./translate";

/** The language of the components below; English when no provider is above. */
export const LanguageContext = createContext<UiLanguage>("en");

export function LanguageProvider({ value, children }: { value: UiLanguage; children: ReactNode }) {
  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export interface I18n {
  lang: UiLanguage;
  t: (key: TextKey, values?: TextValues) => string;
}

export function useI18n(): I18n {
  const lang = useContext(LanguageContext);
  return useMemo(() => ({ lang, t: (key: TextKey, values?: TextValues) => translate(lang, key, values) }), [lang]);
}
