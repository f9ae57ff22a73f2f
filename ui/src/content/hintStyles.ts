/** The styles of a hint, in the order its style menu lists them. */
export const HINT_STYLES = ["info", "success", "warning", "danger"] as const;

export type HintStyle = (typeof HINT_STYLES)[number];

/** True only for a text that is one of the hint styles; anything else is shown and written as info. */
export function isHintStyle(value: unknown): value is HintStyle {
  return typeof value === "string" && (HINT_STYLES as readonly string[]).includes(value);
}
