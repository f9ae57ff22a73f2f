#!/usr/bin/env node
// Writes the licence list of everything the built program contains: first the Debian packages that own
// the shared libraries the executable links (found through the pkg-config modules of the native build and
// the libraries those load), then the npm packages of the web UI's production dependencies. Each entry
// names its licence text by id: the first 12 hexadecimal digits of the text's SHA-1, so that packages
// sharing a text share one copy.
//
// Usage: node tools/generate-licenses.mjs [--out <file>] [--ui <folder>]
//   --out  defaults to ui/src/generated/licenses.js
//   --ui   the web UI project whose package-lock.json and node_modules are read; defaults to ui/

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

// The pkg-config modules the executable is linked with (cmake/Dependencies.cmake, src/platform).
const nativeModules = [
  "gtk+-3.0",
  "webkit2gtk-4.1",
  "libsecret-1",
  "sqlite3",
  "icu-uc",
  "icu-i18n",
  "libcurl",
  "openssl",
  "libbrotlidec",
  "libbrotlienc",
  "libdeflate",
  "libzip",
  "zlib",
  "nlohmann_json",
];

function parseArguments(argv) {
  const options = { out: path.join(top, "ui/src/generated/licenses.js"), ui: path.join(top, "ui") };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if ((flag !== "--out" && flag !== "--ui") || value === undefined) {
      throw new Error(`usage: generate-licenses.mjs [--out <file>] [--ui <folder>] (got "${flag}")`);
    }
    options[flag.slice(2)] = path.resolve(value);
  }
  return options;
}

function warn(message) {
  process.stderr.write(`generate-licenses: ${message}\n`);
}

export function textId(text) {
  return createHash("sha1").update(text, "utf8").digest("hex").slice(0, 12);
}

// Runs a program and returns its standard output; a non-zero exit still yields what it printed
// (dpkg -S exits 1 when one of many paths is unowned).
function run(program, args) {
  try {
    return execFileSync(program, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], maxBuffer: 64 << 20 });
  } catch (error) {
    if (typeof error.stdout === "string" && error.status !== null) return error.stdout;
    throw new Error(`cannot run ${program}: ${error.message}`);
  }
}

function words(text) {
  return text.split(/\s+/).filter(Boolean);
}

function ldconfigCache() {
  for (const program of ["ldconfig", "/sbin/ldconfig", "/usr/sbin/ldconfig"]) {
    let listing;
    try {
      listing = execFileSync(program, ["-p"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    } catch {
      continue;
    }
    const cache = new Map();
    for (const line of listing.split("\n")) {
      const match = /^\s*(\S+) \(([^)]*)\) => (\S+)$/.exec(line);
      if (match && !cache.has(match[1])) cache.set(match[1], match[3]);
    }
    return cache;
  }
  throw new Error("cannot run ldconfig");
}

// The shared library a linker flag "-l<name>" picks: the first "lib<name>.so" on the -L folders, else
// the one the loader's cache knows.
function findLibrary(name, folders, cache) {
  for (const folder of folders) {
    const candidate = path.join(folder, `lib${name}.so`);
    if (existsSync(candidate)) return realpathSync(candidate);
  }
  const cached = cache.get(`lib${name}.so`);
  return cached && existsSync(cached) ? realpathSync(cached) : null;
}

// Paths under /lib and /usr/lib are one folder on a merged-/usr system, but dpkg knows each file by the
// path its package shipped it under.
function pathVariants(file) {
  const variants = new Set([file]);
  try {
    variants.add(realpathSync(file));
  } catch {
    // A path that does not resolve keeps its own spelling.
  }
  for (const variant of [...variants]) {
    if (variant.startsWith("/usr/lib/")) variants.add(variant.slice(4));
    else if (variant.startsWith("/lib/")) variants.add(`/usr${variant}`);
    if (variant.startsWith("/usr/lib64/")) variants.add(variant.slice(4));
    else if (variant.startsWith("/lib64/")) variants.add(`/usr${variant}`);
  }
  return [...variants];
}

function owners(files) {
  const variants = new Map(files.map((file) => [file, pathVariants(file)]));
  const owned = new Map();
  const listing = run("dpkg", ["-S", ...new Set([...variants.values()].flat())]);
  for (const line of listing.split("\n")) {
    if (line.startsWith("diversion ")) continue;
    const at = line.lastIndexOf(": /");
    if (at < 0) continue;
    owned.set(line.slice(at + 2), line.slice(0, at).split(", ")[0]);
  }
  const packages = new Set();
  for (const [file, names] of variants) {
    const owner = names.map((name) => owned.get(name)).find(Boolean);
    if (owner) packages.add(owner);
    else warn(`no Debian package owns ${file}`);
  }
  return packages;
}

function licenseOfCopyright(text) {
  const names = [];
  for (const match of text.matchAll(/^License:[ \t]*(\S.*?)[ \t]*$/gm)) {
    if (!names.includes(match[1])) names.push(match[1]);
  }
  return names.length ? names.join(" AND ") : "unknown";
}

function nativePackages(texts) {
  const cache = ldconfigCache();
  const libraries = new Set();
  const files = new Set();
  for (const module of nativeModules) {
    let flags;
    let folders;
    try {
      const linked = words(execFileSync("pkg-config", ["--libs", module], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }));
      flags = linked.filter((flag) => flag.startsWith("-l"));
      folders = linked.filter((flag) => flag.startsWith("-L")).map((flag) => flag.slice(2));
    } catch {
      warn(`pkg-config module ${module} not found; its libraries are left out`);
      continue;
    }
    if (flags.length === 0) {
      // A header-only library: the package that ships its pkg-config file holds what is compiled in.
      const folder = execFileSync("pkg-config", ["--variable=pcfiledir", module], { encoding: "utf8" }).trim();
      files.add(path.join(folder, `${module}.pc`));
    }
    for (const flag of flags) {
      const library = findLibrary(flag.slice(2), folders, cache);
      if (library) libraries.add(library);
      else warn(`library ${flag} of ${module} not found`);
    }
  }
  for (const library of libraries) files.add(library);
  // ldd lists the whole closure of what each library loads.
  if (libraries.size) {
    for (const line of run("ldd", [...libraries]).split("\n")) {
      const match = /^\s+(?:\S+ => )?(\/\S+) \(0x[0-9a-f]+\)$/.exec(line);
      if (match) files.add(match[1]);
    }
  }
  const packages = [...owners([...files])];
  if (packages.length === 0) return [];

  const details = new Map();
  const query = run("dpkg-query", ["-W", "-f=${Package}\\t${Version}\\t${Homepage}\\n", ...packages]);
  for (const line of query.split("\n")) {
    const [name, version, homepage] = line.split("\t");
    if (name) details.set(name, { version, homepage: homepage || null });
  }
  return packages.map((qualified) => {
    const name = qualified.split(":")[0];
    const { version = "unknown", homepage = null } = details.get(name) ?? details.get(qualified) ?? {};
    const copyright = `/usr/share/doc/${name}/copyright`;
    let license = "unknown";
    let id = null;
    if (existsSync(copyright)) {
      const text = readFileSync(copyright, "utf8");
      license = licenseOfCopyright(text);
      id = textId(text);
      texts[id] = text;
    }
    return { name, version, license, eco: "deb", repo: homepage, textId: id };
  });
}

// The folder of the package a dependency name resolves to from `location`, as Node resolves it:
// the nearest node_modules folder upwards that holds it.
function resolveDependency(lockPackages, location, name) {
  let base = location;
  for (;;) {
    const candidate = `${base ? `${base}/` : ""}node_modules/${name}`;
    if (lockPackages[candidate]) return candidate;
    if (base === "") return null;
    const at = base.lastIndexOf("/node_modules/");
    base = at < 0 ? "" : base.slice(0, at);
  }
}

function declaredLicense(manifest) {
  const { license, licenses } = manifest;
  if (typeof license === "string") return license;
  if (license && typeof license.type === "string") return license.type;
  if (Array.isArray(licenses) && licenses.length) {
    return licenses.map((entry) => (typeof entry === "string" ? entry : entry.type)).join(" OR ");
  }
  return "unknown";
}

function declaredRepository(manifest) {
  const { repository } = manifest;
  if (typeof repository === "string") return repository;
  if (repository && typeof repository.url === "string") return repository.url;
  return null;
}

function licenseText(folder) {
  const names = readdirSync(folder)
    .filter((name) => /^(licen[cs]e|copying)/i.test(name) && statSync(path.join(folder, name)).isFile())
    .sort();
  if (names.length === 0) return null;
  return names.map((name) => readFileSync(path.join(folder, name), "utf8")).join("\n\n");
}

// The production closure of the npm project in `uiFolder`; each licence text is added to `texts` by its id.
export function npmPackages(uiFolder, texts) {
  const lock = JSON.parse(readFileSync(path.join(uiFolder, "package-lock.json"), "utf8"));
  const lockPackages = lock.packages ?? {};
  const root = lockPackages[""] ?? {};
  const seen = new Set();
  const pending = [];
  const require = (from, dependencies) => {
    for (const name of Object.keys(dependencies ?? {})) {
      const location = resolveDependency(lockPackages, from, name);
      if (location && !seen.has(location)) {
        seen.add(location);
        pending.push(location);
      }
    }
  };
  require("", { ...root.dependencies, ...root.optionalDependencies });
  const entries = [];
  while (pending.length) {
    const location = pending.shift();
    const locked = lockPackages[location];
    const folder = path.join(uiFolder, location);
    const manifestFile = path.join(folder, "package.json");
    // Optional packages for other platforms are locked but not installed, and not in the bundle.
    if (!existsSync(manifestFile)) continue;
    const manifest = JSON.parse(readFileSync(manifestFile, "utf8"));
    const optionalPeers = locked.peerDependenciesMeta ?? {};
    const peers = Object.fromEntries(
      Object.entries(locked.peerDependencies ?? {}).filter(([name]) => !optionalPeers[name]?.optional),
    );
    require(location, { ...locked.dependencies, ...locked.optionalDependencies, ...peers });

    const text = licenseText(folder);
    let id = null;
    if (text !== null) {
      id = textId(text);
      texts[id] = text;
    }
    entries.push({
      name: manifest.name ?? location.slice(location.lastIndexOf("node_modules/") + 13),
      version: manifest.version ?? locked.version ?? "unknown",
      license: declaredLicense(manifest),
      eco: "npm",
      repo: declaredRepository(manifest),
      textId: id,
    });
  }
  return entries;
}

function byName(a, b) {
  if (a.name !== b.name) return a.name < b.name ? -1 : 1;
  if (a.version !== b.version) return a.version < b.version ? -1 : 1;
  return 0;
}

// Equal entries (one package reached twice) are written once.
function distinct(entries) {
  const keys = new Set();
  return entries.filter((entry) => {
    const key = JSON.stringify(entry);
    if (keys.has(key)) return false;
    keys.add(key);
    return true;
  });
}

const DECLARATION = `// Generated by tools/generate-licenses.mjs when the web UI is built. Do not edit.
export interface LicensePackage {
  name: string;
  version: string;
  license: string;
  eco: string;
  repo: string | null;
  textId: string | null;
}
export declare const generatedAt: string;
export declare const packages: LicensePackage[];
export declare const texts: Record<string, string>;
declare const list: { generatedAt: string; packages: LicensePackage[]; texts: Record<string, string> };
export default list;
`;

export function generate(options) {
  const texts = {};
  const native = distinct(nativePackages(texts)).sort(byName);
  const npm = distinct(npmPackages(options.ui, texts)).sort(byName);
  const generatedAt = new Date().toISOString().slice(0, 10);
  const packages = [...native, ...npm];
  const sortedTexts = Object.fromEntries(Object.keys(texts).sort().map((id) => [id, texts[id]]));

  const lines = [
    "// Generated by tools/generate-licenses.mjs when the web UI is built. Do not edit.",
    `export const generatedAt = ${JSON.stringify(generatedAt)};`,
    "export const packages = [",
    ...packages.map((entry) => `  ${JSON.stringify(entry)},`),
    "];",
    "export const texts = {",
    ...Object.entries(sortedTexts).map(([id, text]) => `  ${JSON.stringify(id)}: ${JSON.stringify(text)},`),
    "};",
    "export default { generatedAt, packages, texts };",
    "",
  ];
  mkdirSync(path.dirname(options.out), { recursive: true });
  writeFileSync(options.out, lines.join("\n"));
  // The web UI's TypeScript reads the module's shape from a declaration beside it.
  const declaration = options.out.endsWith(".js") ? `${options.out.slice(0, -3)}.d.ts` : `${options.out}.d.ts`;
  writeFileSync(declaration, DECLARATION);
  return { native: native.length, npm: npm.length, texts: Object.keys(sortedTexts).length };
}

if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    const options = parseArguments(process.argv.slice(2));
    const counts = generate(options);
    process.stdout.write(
      `generate-licenses: ${counts.native} native and ${counts.npm} npm packages, ${counts.texts} texts -> ${path.relative(process.cwd(), options.out)}\n`,
    );
  } catch (error) {
    warn(error.message);
    process.exit(1);
  }
}
