// How a backup of the cloud list is shown: its name, size and date.
import { translate, type UiLanguage } from "../../i18n";

const MEGABYTE = 1_048_576;
const KILOBYTE = 1024;

/** The object name's last segment, after its first "_", without a final ".zip" in any letter case. */
export function backupDisplayName(objectName: string): string {
  const segment = objectName.slice(objectName.lastIndexOf("/") + 1);
  const underscore = segment.indexOf("_");
  const rest = underscore < 0 ? segment : segment.slice(underscore + 1);
  return rest.replace(/\.zip$/i, "");
}

/** MB with one decimal point from 1,048,576 bytes up, else whole KB (halves up), at least 1. */
export function formatBackupSize(bytes: number, language: UiLanguage): string {
  if (bytes >= MEGABYTE) return translate(language, "cloud.sizeMB", { n: (bytes / MEGABYTE).toFixed(1) });
  return translate(language, "cloud.sizeKB", { n: Math.max(1, Math.round(bytes / KILOBYTE)) });
}

/** A local date and time in the UI language; a text that is no date gives "Invalid Date". */
export function formatBackupDate(lastModified: string, language: UiLanguage): string {
  return new Date(lastModified).toLocaleString(language);
}
