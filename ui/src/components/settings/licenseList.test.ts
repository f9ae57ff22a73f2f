import { describe, expect, it } from "vitest";
import { ecosystemBadge, matchPackages, packageKey, shownRepository, type LicensePackage } from "./licenseList";

function entry(name: string, license: string, eco = "npm", version = "1.0.0"): LicensePackage {
  return { name, version, license, eco, repo: null, textId: null };
}

const PACKAGES = [
  entry("libcurl4", "curl", "deb"),
  entry("libsmith", "LGPL-2.1+", "deb"),
  entry("react", "MIT"),
  entry("Mitten", "ISC"),
  entry("dual", "MIT OR Apache-2.0"),
  entry("tslib", "0BSD"),
];

describe("matchPackages", () => {
  it.each([
    ["", ["libcurl4", "libsmith", "react", "Mitten", "dual", "tslib"]],
    ["   ", ["libcurl4", "libsmith", "react", "Mitten", "dual", "tslib"]],
    ["  MIT  ", ["libsmith", "react", "Mitten", "dual"]],
    ["apache", ["dual"]],
    ["CURL", ["libcurl4"]],
    ["lgpl-2.1+", ["libsmith"]],
    ["or apache", ["dual"]],
    ["nothing-like-this", []],
  ])("the search %j finds %j", (search, names) => {
    expect(matchPackages(PACKAGES, search).map((found) => found.name)).toEqual(names);
  });
});

describe("shown forms", () => {
  it.each([
    ["git+https://github.com/facebook/react.git", "https://github.com/facebook/react"],
    ["https://curl.se/", "https://curl.se/"],
    ["git+ssh://git@host/a.git.git", "ssh://git@host/a.git"],
    ["github:owner/name", "github:owner/name"],
  ])("repository %s shows as %s", (repo, shown) => {
    expect(shownRepository(repo)).toBe(shown);
  });

  it("gives the native core's and the web UI's packages one badge word each", () => {
    expect([ecosystemBadge("deb"), ecosystemBadge("npm")]).toEqual(["core", "web"]);
  });

  it("tells apart one name with two versions", () => {
    expect(packageKey(entry("a", "MIT", "npm", "1.0.0"))).not.toBe(packageKey(entry("a", "MIT", "npm", "2.0.0")));
    expect(packageKey(entry("a", "MIT", "npm"))).not.toBe(packageKey(entry("a", "MIT", "deb")));
  });
});
