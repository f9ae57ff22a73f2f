// The component notice list as the About tab uses it: loading the generated module lazily, matching a
// search text, and the shown forms of an entry's ecosystem and repository.
import type { LicensePackage } from "../../generated/licenses";

export type { LicensePackage };

export interface LicenseList {
  generatedAt: string;
  packages: LicensePackage[];
  texts: Record<string, string>;
}

export const EMPTY_LICENSE_LIST: LicenseList = Object.freeze({ generatedAt: "", packages: [], texts: {} });

/** The generated module, loaded on first use; a module that cannot be loaded gives the empty list. */
export async function loadLicenseList(): Promise<LicenseList> {
  try {
    const module = await import("../../generated/licenses.js");
    const list = (module.default ?? module) as LicenseList;
    return { generatedAt: list.generatedAt ?? "", packages: list.packages ?? [], texts: list.texts ?? {} };
  } catch {
    return EMPTY_LICENSE_LIST;
  }
}

/** A trimmed, lower-cased search text found in the lower-cased name or licence; empty matches all. */
export function matchPackages(packages: readonly LicensePackage[], search: string): LicensePackage[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...packages];
  return packages.filter(
    (entry) => entry.name.toLowerCase().includes(needle) || entry.license.toLowerCase().includes(needle),
  );
}

/** Entries are told apart by ecosystem, name and version together. */
export function packageKey(entry: LicensePackage): string {
  return `${entry.eco}\n${entry.name}\n${entry.version}`;
}

// The generator marks the native core's packages "deb" (from the system's packages) and the web UI's "npm".
const BADGES: Record<string, string> = { deb: "core", npm: "web" };

export function ecosystemBadge(eco: string): string {
  return BADGES[eco] ?? eco;
}

/** The declared repository without a leading "git+" and a trailing ".git". */
export function shownRepository(repo: string): string {
  return repo.replace(/^git\+/, "").replace(/\.git$/, "");
}
