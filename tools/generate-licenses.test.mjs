// The licence list: generated for the real web UI project and imported as the About tab will import it,
// and the npm part of it for a small project made here.
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath, pathToFileURL } from "node:url";
import { npmPackages } from "./generate-licenses.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const generator = path.join(top, "tools/generate-licenses.mjs");
const work = mkdtempSync(path.join(tmpdir(), "quorvel-licenses-"));

function sha1Prefix(text) {
  return createHash("sha1").update(text, "utf8").digest("hex").slice(0, 12);
}

async function generateAndImport(name, args) {
  const out = path.join(work, `${name}.js`);
  execFileSync(process.execPath, [generator, "--out", out, ...args], { stdio: ["ignore", "pipe", "pipe"] });
  return import(pathToFileURL(out).href);
}

function writeJson(file, value) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, JSON.stringify(value, null, 2));
}

function checkListShape(list) {
  assert.match(list.generatedAt, /^\d{4}-\d{2}-\d{2}$/);
  assert.equal(list.generatedAt, new Date().toISOString().slice(0, 10));
  assert.deepEqual(list.default, { generatedAt: list.generatedAt, packages: list.packages, texts: list.texts });
  for (const entry of list.packages) {
    assert.deepEqual(Object.keys(entry), ["name", "version", "license", "eco", "repo", "textId"], entry.name);
    for (const field of ["name", "version", "license", "eco"]) assert.equal(typeof entry[field], "string", entry.name);
    assert.ok(entry.repo === null || typeof entry.repo === "string", entry.name);
  }
}

function checkTextIds(list) {
  for (const [id, text] of Object.entries(list.texts)) assert.equal(sha1Prefix(text), id);
  const used = new Set(list.packages.map((entry) => entry.textId).filter((id) => id !== null));
  assert.deepEqual([...used].sort(), Object.keys(list.texts).sort());
}

function checkGroups(list) {
  const ecos = list.packages.map((entry) => entry.eco);
  const firstNpm = ecos.indexOf("npm");
  assert.ok(firstNpm > 0, "native packages come first");
  assert.ok(ecos.slice(0, firstNpm).every((eco) => eco === "deb"));
  assert.ok(ecos.slice(firstNpm).every((eco) => eco === "npm"));
  for (const group of [list.packages.slice(0, firstNpm), list.packages.slice(firstNpm)]) {
    const names = group.map((entry) => entry.name);
    assert.deepEqual(names, [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)));
  }
}

after(() => rmSync(work, { recursive: true, force: true }));

describe("the web UI project", () => {
  let list;
  before(async () => {
    list = await generateAndImport("ui", []);
  });

  test("every text id is the SHA-1 prefix of its text, and ids and texts match one to one", () => {
    checkListShape(list);
    checkTextIds(list);
  });

  test("native packages first, then npm packages, each group by name", () => checkGroups(list));

  test("an npm dependency carries its own version, licence and licence file", () => {
    const folder = path.join(top, "ui/node_modules/react");
    const manifest = JSON.parse(readFileSync(path.join(folder, "package.json"), "utf8"));
    const react = list.packages.find((entry) => entry.name === "react" && entry.eco === "npm");
    assert.deepEqual(react, {
      name: "react",
      version: manifest.version,
      license: "MIT",
      eco: "npm",
      repo: manifest.repository.url,
      textId: sha1Prefix(readFileSync(path.join(folder, "LICENSE"), "utf8")),
    });
  });

  test("build-only packages are not listed", () => {
    for (const name of ["vite", "vitest", "typescript", "jsdom", "@vitejs/plugin-react"]) {
      assert.equal(list.packages.find((entry) => entry.name === name), undefined, name);
    }
  });

  test("the Debian packages of linked libraries carry their copyright file", () => {
    const copyright = readFileSync("/usr/share/doc/libsqlite3-0/copyright", "utf8");
    const sqlite = list.packages.find((entry) => entry.name === "libsqlite3-0");
    assert.ok(sqlite, "libsqlite3-0 is listed");
    assert.equal(sqlite.eco, "deb");
    assert.equal(sqlite.textId, sha1Prefix(copyright));
    for (const name of ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6", "libstdc++6", "nlohmann-json3-dev"]) {
      assert.ok(list.packages.some((entry) => entry.name === name && entry.eco === "deb"), name);
    }
  });
});

describe("a small project", () => {
  const list = { packages: [], texts: {} };
  before(() => {
    const ui = path.join(work, "project");
    writeJson(path.join(ui, "package-lock.json"), {
      name: "project",
      lockfileVersion: 3,
      packages: {
        "": { name: "project", dependencies: { alpha: "^1.0.0", "@scope/gamma": "^3.0.0" }, devDependencies: { delta: "^4.0.0" } },
        "node_modules/alpha": { version: "1.0.0", dependencies: { beta: "^2.0.0" }, peerDependencies: { "@scope/gamma": "*", epsilon: "*" }, peerDependenciesMeta: { epsilon: { optional: true } } },
        "node_modules/alpha/node_modules/beta": { version: "2.0.0" },
        "node_modules/beta": { version: "1.5.0", dev: true },
        "node_modules/@scope/gamma": { version: "3.0.0", dependencies: { eta: "^6.0.0" }, optionalDependencies: { "zeta-other-os": "^1.0.0" } },
        "node_modules/eta": { version: "6.0.0" },
        "node_modules/zeta-other-os": { version: "1.0.0", optional: true },
        "node_modules/delta": { version: "4.0.0", dev: true, dependencies: { beta: "^1.5.0" } },
        "node_modules/epsilon": { version: "5.0.0", dev: true },
      },
    });
    const modules = path.join(ui, "node_modules");
    writeJson(path.join(modules, "alpha/package.json"), { name: "alpha", version: "1.0.0", license: "MIT", repository: "github:example/alpha" });
    writeFileSync(path.join(modules, "alpha/LICENSE"), "MIT licence of alpha\n");
    writeJson(path.join(modules, "alpha/node_modules/beta/package.json"), { name: "beta", version: "2.0.0", license: { type: "ISC" }, repository: { type: "git", url: "git+https://example.org/beta.git" } });
    writeFileSync(path.join(modules, "alpha/node_modules/beta/COPYING.txt"), "ISC licence of beta\n");
    writeJson(path.join(modules, "beta/package.json"), { name: "beta", version: "1.5.0", license: "ISC" });
    writeJson(path.join(modules, "@scope/gamma/package.json"), { name: "@scope/gamma", version: "3.0.0", licenses: [{ type: "MIT" }, { type: "Apache-2.0" }] });
    writeFileSync(path.join(modules, "@scope/gamma/LICENCE-MIT"), "MIT licence of alpha\n");
    writeJson(path.join(modules, "eta/package.json"), { name: "eta", version: "6.0.0" });
    writeJson(path.join(modules, "delta/package.json"), { name: "delta", version: "4.0.0", license: "MIT" });
    writeJson(path.join(modules, "epsilon/package.json"), { name: "epsilon", version: "5.0.0", license: "MIT" });
    list.packages = npmPackages(ui, list.texts);
  });

  test("lists the production closure with nested versions, shared texts and missing licence files", () => {
    const npm = [...list.packages].sort((a, b) => (a.name < b.name ? -1 : 1));
    const shared = sha1Prefix("MIT licence of alpha\n");
    assert.deepEqual(npm, [
      { name: "@scope/gamma", version: "3.0.0", license: "MIT OR Apache-2.0", eco: "npm", repo: null, textId: shared },
      { name: "alpha", version: "1.0.0", license: "MIT", eco: "npm", repo: "github:example/alpha", textId: shared },
      { name: "beta", version: "2.0.0", license: "ISC", eco: "npm", repo: "git+https://example.org/beta.git", textId: sha1Prefix("ISC licence of beta\n") },
      { name: "eta", version: "6.0.0", license: "unknown", eco: "npm", repo: null, textId: null },
    ]);
    checkTextIds(list);
  });
});

test("a wrong argument fails with the usage text", () => {
  const result = spawnSync(process.execPath, [generator, "--bogus"], { encoding: "utf8" });
  assert.equal(result.status, 1);
  assert.equal(result.stderr, 'generate-licenses: usage: generate-licenses.mjs [--out <file>] [--ui <folder>] (got "--bogus")\n');
});
