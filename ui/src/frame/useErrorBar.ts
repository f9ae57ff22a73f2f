import { useCallback, useMemo, useState } from "react";
import { errorText } from "../lib/errorText";

export interface ErrorBar {
  /** The text of the latest failure, or null. */
  text: string | null;
  show: (reason: unknown) => void;
  dismiss: () => void;
}

/** The dismissable line above the page with the latest failed call's text. */
export function useErrorBar(): ErrorBar {
  const [text, setText] = useState<string | null>(null);
  const show = useCallback((reason: unknown) => setText(errorText(reason)), []);
  const dismiss = useCallback(() => setText(null), []);
  return useMemo(() => ({ text, show, dismiss }), [text, show, dismiss]);
}
