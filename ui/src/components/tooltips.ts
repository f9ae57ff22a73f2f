// The window's tooltips, drawn by the page from the `title` of the control under the pointer. The web view's
// own tooltips (the host turns them off) knew nothing of the page: they stayed after a click, over the popover
// it opened, and kept a title the control had since changed. These go when the control is pressed, and always
// show the control's title as it is now.

/** How long the pointer rests on a control before its tooltip shows. */
export const TOOLTIP_DELAY_MS = 600;

/** The closest element around `target` (itself included) that has a non-empty title, inside `root`. */
function titledAt(target: EventTarget | null, root: HTMLElement): HTMLElement | null {
  const titled = target instanceof Element ? target.closest<HTMLElement>("[title]") : null;
  return titled !== null && root.contains(titled) && titled.title.trim() !== "" ? titled : null;
}

/**
 * Shows tooltips for the titled elements inside `root`, in one element of class `app-tooltip` appended to
 * `root`; answers the function that stops them. A control pressed keeps its tooltip away until the pointer
 * has left it.
 */
export function startTooltips(root: HTMLElement): () => void {
  const tip = document.createElement("div");
  tip.className = "app-tooltip";
  tip.setAttribute("role", "tooltip");
  tip.hidden = true;
  root.append(tip);

  let hovered: HTMLElement | null = null;
  let pressed: HTMLElement | null = null;
  let timer = 0;
  // The tooltip follows its control's title while it shows.
  const titleWatch = new MutationObserver(() => {
    if (hovered === null || !hovered.isConnected || hovered.title.trim() === "") hide();
    else tip.textContent = hovered.title;
  });

  const hide = () => {
    clearTimeout(timer);
    titleWatch.disconnect();
    tip.hidden = true;
  };

  const show = () => {
    if (hovered === null || !hovered.isConnected || hovered === pressed) return;
    tip.textContent = hovered.title;
    tip.hidden = false;
    // Boxes inside the zoomed root come in its own pixels, the ones the tooltip is placed in.
    const zoom = Number.parseFloat(getComputedStyle(root).zoom) || 1;
    const box = hovered.getBoundingClientRect();
    const own = tip.getBoundingClientRect();
    const width = innerWidth / zoom;
    const height = innerHeight / zoom;
    const below = box.bottom + 6;
    tip.style.left = `${Math.max(4, Math.min(box.left, width - own.width - 4))}px`;
    tip.style.top = `${below + own.height + 4 > height ? Math.max(4, box.top - own.height - 6) : below}px`;
    titleWatch.observe(hovered, { attributes: true, attributeFilter: ["title"] });
  };

  const onOver = (event: PointerEvent) => {
    const titled = titledAt(event.target, root);
    if (titled === hovered) return;
    hide();
    hovered = titled;
    if (titled !== null) timer = window.setTimeout(show, TOOLTIP_DELAY_MS);
  };
  const onOut = (event: PointerEvent) => {
    if (hovered === null) return;
    const next = event.relatedTarget;
    if (next instanceof Node && hovered.contains(next)) return;
    if (pressed === hovered) pressed = null;
    hovered = null;
    hide();
  };
  // A press, a key, a wheel or a scroll ends the tooltip: what they open or move leaves it behind otherwise.
  const onPress = () => {
    pressed = hovered;
    hide();
  };

  root.addEventListener("pointerover", onOver);
  root.addEventListener("pointerout", onOut);
  window.addEventListener("pointerdown", onPress, true);
  window.addEventListener("keydown", onPress, true);
  window.addEventListener("wheel", hide, { capture: true, passive: true });
  window.addEventListener("scroll", hide, true);
  window.addEventListener("blur", hide);
  return () => {
    hide();
    root.removeEventListener("pointerover", onOver);
    root.removeEventListener("pointerout", onOut);
    window.removeEventListener("pointerdown", onPress, true);
    window.removeEventListener("keydown", onPress, true);
    window.removeEventListener("wheel", hide, true);
    window.removeEventListener("scroll", hide, true);
    window.removeEventListener("blur", hide);
    tip.remove();
  };
}
