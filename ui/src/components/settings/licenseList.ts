// The component notice list's entries as the About tab shows them: matching a search text, and the shown
// forms of an entry's ecosystem and repository. The list itself is loaded by loadLicenseList.ts.
import type { LicensePackage } from "../../generated/licenses";

export type { LicensePackage };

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
