// Pieces the diagram and chart blocks share: the edit button of the stage, the theme tick that makes them
// redraw, and the barrier that keeps the panel's keys and clicks away from the editor.
import { useCallback, useContext, useEffect, useReducer } from "react";
import { Pencil, X } from "lucide-react";
import { useLatest } from "../../hooks/useLatest";
import { onThemeChange } from "../themeColors";
import { errorText } from "../../lib/errorText";
import { PageReadOnlyContext } from "../readOnlyPage";
import "./visuals.css";

/** A number that rises on every change of the theme, for effects that must draw again. */
export function useThemeTick(): number {
  const [tick, raise] = useReducer((count: number) => count + 1, 0);
  useEffect(() => onThemeChange(raise), []);
  return tick;
}

/**
 * A ref that stops the given events at its element, before they bubble up to the editor. The editor listens
 * on its own element, which lies between the panel and React's root, so React's stopPropagation comes too late.
 */
export function useEventBarrier(
  types: readonly string[],
  onEvent?: (event: Event) => void,
): (element: HTMLElement | null) => () => void {
  const onEventRef = useLatest(onEvent);
  const typeList = types.join(" ");
  return useCallback(
    (element: HTMLElement | null) => {
      const names = typeList.split(" ");
      const stop = (event: Event) => {
        event.stopPropagation();
        onEventRef.current?.(event);
      };
      for (const name of names) element?.addEventListener(name, stop);
      return () => {
        for (const name of names) element?.removeEventListener(name, stop);
      };
    },
    [typeList, onEventRef],
  );
}

export function VisualEditButton(props: { editing: boolean; title: string; onClick: () => void }) {
  // A press on the button is not a click into the document: the editor neither selects the block nor takes
  // the focus, which the panel's source box gets instead.
  const barrier = useEventBarrier(["mousedown"]);
  if (useContext(PageReadOnlyContext)) return null;
  return (
    <button
      ref={barrier}
      type="button"
      className="lv-visual-editbtn"
      title={props.title}
      aria-label={props.title}
      onClick={props.onClick}
    >
      {props.editing ? <X size={14} /> : <Pencil size={14} />}
    </button>
  );
}

/** The first line of an error's message, or of the error itself as text. */
export function firstErrorLine(error: unknown): string {
  return errorText(error).split("\n")[0];
}
