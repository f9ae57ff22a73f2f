import { useEffect, type RefObject } from "react";
import { useLatest } from "./useLatest";

/**
 * Calls `onDismiss` on Escape and on a press outside the element. With "click", the listening starts in
 * the next task: the click that opened the element is still on its way up and would close it at once.
 */
export function useDismiss(
  ref: RefObject<HTMLElement | null>,
  onDismiss: () => void,
  outsideEvent: "mousedown" | "click" = "mousedown",
): void {
  const latest = useLatest(onDismiss);
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") latest.current();
    };
    const outside = (event: MouseEvent) => {
      if (event.target instanceof Node && ref.current?.contains(event.target)) return;
      latest.current();
    };
    window.addEventListener("keydown", key);
    let timer: number | undefined;
    if (outsideEvent === "click") timer = window.setTimeout(() => window.addEventListener("click", outside), 0);
    else window.addEventListener(outsideEvent, outside);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener("keydown", key);
      window.removeEventListener(outsideEvent, outside);
    };
  }, [latest, ref, outsideEvent]);
}
