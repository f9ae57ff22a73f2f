import { translateCurrent } from "../i18n";
import { errorText } from "../lib/errorText";

// The core answers a damaged manifest with its JSON reader's message, which ends with the place of the fault,
// or with the text of a file that is not UTF-8. Other failures (creating the folders, the index) are the
// system's or the database's own messages, about the folder as a whole.
const READER_FAULT = / at line \d+ column \d+$/;
const NOT_UTF8 = "stream did not contain valid UTF-8";

/** The error bar's text for a workspace that did not open: what could not be read, then the core's detail. */
export function openFailureText(workspace: string, reason: unknown): string {
  const detail = errorText(reason);
  if (READER_FAULT.test(detail) || detail === NOT_UTF8) {
    return translateCurrent("app.openFileFailed", { file: "manifest.json", workspace, detail });
  }
  return translateCurrent("app.openWorkspaceFailed", { workspace, detail });
}
