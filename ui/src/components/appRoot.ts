/**
 * The root element (class "app") that the zoom, font and accent settings are applied to. Dialogs render
 * their panels into it so that they are styled and scaled with everything else.
 */
export function appRootElement(): HTMLElement | undefined {
  return document.querySelector<HTMLElement>(".app") ?? undefined;
}
