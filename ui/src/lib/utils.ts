import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/**
 * Joins class values (texts, lists, objects whose truthy keys count) and resolves Tailwind conflicts,
 * so a later class wins over an earlier one of the same kind: a caller's className overrides the kit's.
 */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

/** The kit's name for the same helper. */
export const mergeClassNames = cn;
