import { CircleCheck, Info, OctagonAlert, TriangleAlert, type LucideIcon } from "lucide-react";
import type { TextKey } from "../../../i18n";
import type { HintStyle } from "../../../content/hintStyles";

/** The label text and the icon of each hint style. */
export const HINT_STYLE_META: Readonly<Record<HintStyle, { labelKey: TextKey; icon: LucideIcon }>> = {
  info: { labelKey: "hint.info", icon: Info },
  success: { labelKey: "hint.success", icon: CircleCheck },
  warning: { labelKey: "hint.warning", icon: TriangleAlert },
  danger: { labelKey: "hint.danger", icon: OctagonAlert },
};
