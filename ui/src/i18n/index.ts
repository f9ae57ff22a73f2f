export {
  currentLanguage,
  formatMessage,
  pluralKey,
  resolveLanguage,
  setCurrentLanguage,
  STRINGS,
  translate,
  translateCurrent,
  UI_LANGUAGES,
  type TextKey,
  type TextValues,
  type UiLanguage,
} from "./translate";
export { LanguageContext, LanguageProvider, useI18n, type I18n } from "./context";
