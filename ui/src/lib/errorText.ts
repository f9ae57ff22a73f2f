/** The text a failure is shown with: an Error's message, or the thrown or rejected value itself as text. */
export function errorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
