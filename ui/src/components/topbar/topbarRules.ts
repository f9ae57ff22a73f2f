// The top bar's arithmetic and the text of its version card.

import { pluralKey, type TextKey } from "../../i18n";
import type { EffectiveTheme, ThemeSetting } from "../../lib/appSettings";

export const ZOOM_MIN = 80;
export const ZOOM_MAX = 160;
export const ZOOM_STEP = 10;

/** The zoom after one step of the View menu, clamped to the range; an odd 5 is kept until the limit. */
export function steppedZoom(zoom: number, direction: 1 | -1): number {
  return Math.max(ZOOM_MIN, Math.min(ZOOM_MAX, zoom + direction * ZOOM_STEP));
}

/** The theme that the toggle sets: the opposite of what is shown, so "auto" is always left. */
export function toggledTheme(shown: EffectiveTheme): ThemeSetting {
  return shown === "dark" ? "light" : "dark";
}

/** The card after the version: the workspace name or the no-workspace text, and the page count. */
export function versionCardDetail(
  workspaceName: string | null,
  pageCount: number,
  t: (key: TextKey) => string,
): string {
  if (workspaceName === null) return ` · ${t("topbar.noWorkspace")}`;
  return ` · ${workspaceName} · ${pageCount} ${t(pluralKey("topbar.page", pageCount))}`;
}
