/** The CSS zoom of the frame around an element (the closest ".app"), or 1 when it is not a positive number. */
export function zoomOf(element: Element): number {
  const app = element.closest(".app");
  const zoom = app === null ? 1 : Number.parseFloat(getComputedStyle(app).zoom);
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}
