// The component notice list, generated when the web UI is built (tools/generate-licenses.mjs) and loaded
// on first use. Kept apart from licenseList.ts, whose functions are tested without a build.
import type { LicensePackage } from "./licenseList";

export interface LicenseList {
  generatedAt: string;
  packages: LicensePackage[];
  texts: Record<string, string>;
}

const EMPTY_LICENSE_LIST: LicenseList = Object.freeze({ generatedAt: "", packages: [], texts: {} });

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
