/** The German (or any further) map of a table: exactly the keys of its English map. */
export type SameKeys<T> = { [K in keyof T]: string };

export interface TextTable<T extends Record<string, string>> {
  en: T;
  de: SameKeys<T>;
}

export function textTable<T extends Record<string, string>>(en: T, de: SameKeys<T>): TextTable<T> {
  return { en, de };
}
