// The four looks of a hint block. Markdown export and the slash menu read these too, so they live apart from
// the block's view.

export const HINT_STYLES = ["info", "success", "warning", "danger"] as const;

export type HintStyle = (typeof HINT_STYLES)[number];

/** True only for one of the four style names; a stored value may be anything. */
export function isHintStyle(value: unknown): value is HintStyle {
  return typeof value === "string" && (HINT_STYLES as readonly string[]).includes(value);
}
