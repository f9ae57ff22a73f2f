import { useRef, type RefObject } from "react";

/**
 * A ref that holds the value of the latest render. Handlers made once read it when they run, so a new
 * callback or value from the parent never has to make them (or what they were handed to) anew.
 */
export function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
