import { useRef } from "react";

/**
 * The object of an earlier render while each of its values is the same (`Object.is`) as then: what a hook
 * hands out as one object keeps its identity until one of its parts changes, so it can be a dependency.
 */
export function useStableObject<T extends Record<string, unknown>>(value: T): T {
  const kept = useRef(value);
  const before = kept.current;
  const keys = Object.keys(value);
  const same =
    keys.length === Object.keys(before).length &&
    keys.every((key) => Object.hasOwn(before, key) && Object.is(before[key], value[key]));
  if (!same) kept.current = value;
  return kept.current;
}
