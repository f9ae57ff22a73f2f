/** A parsed JSON value of unknown shape. */
export type Json = unknown;

/** A JSON object: not null, not a list. */
export function isRecord(value: Json): value is Record<string, Json> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
