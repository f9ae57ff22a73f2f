// Holds the web UI's lower layers in place: the page format (src/content) and the converters (src/convert)
// never reach the editor, the frame, the host bridge (src/bridge: calls to the host, dialogs, file reads and
// saves), a view module, a stylesheet or a React package, however indirectly. The converters take sources and
// give back blocks and page texts; what reads and writes through the host is the frame's and the worker entry's.
// Every module a product file of either folder imports is followed; tests (and their support in ui/test)
// may import what they need.
//   node tools/check-ui-layers.mjs [<ui/src folder>]
// Prints each import chain that breaks a rule and exits 1; exits 0 when there is none.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// The folders each layer may reach, besides itself.
const ALLOWED = {
  content: ["content", "lib", "i18n"],
  convert: ["content", "convert", "lib", "i18n"],
};

const EXTENSIONS = ["", ".ts", ".tsx", ".js", ".mjs", "/index.ts", "/index.tsx", "/index.js"];
const IMPORT_PATTERNS = [
  /^\s*(?:import|export)\b[^;]*?\bfrom\s*["']([^"']+)["']/gm,
  /^\s*import\s*["']([^"']+)["']/gm,
  /\bimport\(\s*["']([^"']+)["']\s*\)/g,
];

/** The module specifiers a file imports, in the order they appear. */
function importsOf(file) {
  const text = readFileSync(file, "utf8");
  return IMPORT_PATTERNS.flatMap((pattern) => [...text.matchAll(pattern)])
    .sort((a, b) => a.index - b.index)
    .map((match) => match[1]);
}

function isReactPackage(specifier) {
  if (specifier.startsWith("@mantine/") || specifier === "@blocknote/mantine") return true;
  return specifier.split("/").some((part) => /^react(-|$)|-react$/.test(part));
}

function resolveLocal(from, specifier) {
  const base = path.resolve(path.dirname(from), specifier);
  for (const extension of EXTENSIONS) {
    const candidate = base + extension;
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return null;
}


function productFiles(folder, src) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true })
    .map((name) => path.join(folder, name))
    .filter((file) => /\.[cm]?[jt]sx?$/.test(file) && statSync(file).isFile())
    .filter((file) => !/\.test\.[cm]?[jt]sx?$/.test(file))
    .sort();
}

/** The rule that a module reached from a product file of `layer` breaks, or null. */
function brokenRule(layer, src, file) {
  const relative = path.relative(src, file);
  const folder = relative.split(path.sep)[0];
  if (relative.startsWith("..") || !ALLOWED[layer].includes(folder)) {
    return `${layer}/ may import only ${ALLOWED[layer].map((name) => `${name}/`).join(", ")}`;
  }
  if (/\.(tsx|jsx|css)$/.test(file)) return "a view module or a stylesheet";
  return null;
}

/** Every broken rule reached from the product files of src/content and src/convert, as printable lines. */
export function checkLayers(src) {
  const problems = [];
  // Each broken import is told once per layer, with the first chain that reaches it.
  const told = new Set();
  const tell = (layer, file, specifier, line) => {
    const key = `${layer} ${file} ${specifier}`;
    if (told.has(key)) return;
    told.add(key);
    problems.push(line);
  };
  for (const layer of Object.keys(ALLOWED)) {
    for (const root of productFiles(path.join(src, layer), src)) {
      const seen = new Set([root]);
      const queue = [[root]];
      while (queue.length > 0) {
        const chain = queue.shift();
        const file = chain[chain.length - 1];
        const shown = () => chain.map((step) => path.relative(src, step)).join(" -> ");
        for (const specifier of importsOf(file)) {
          if (!specifier.startsWith(".")) {
            if (isReactPackage(specifier)) tell(layer, file, specifier, `${shown()} -> ${specifier}: a React package`);
            continue;
          }
          const target = resolveLocal(file, specifier);
          if (target === null) {
            tell(layer, file, specifier, `${shown()} -> ${specifier}: not found`);
            continue;
          }
          const rule = brokenRule(layer, src, target);
          if (rule !== null) tell(layer, file, specifier, `${shown()} -> ${path.relative(src, target)}: ${rule}`);
          else if (!seen.has(target)) {
            seen.add(target);
            queue.push([...chain, target]);
          }
        }
      }
    }
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
  const src = path.resolve(process.argv[2] ?? path.join(top, "ui/src"));
  const problems = checkLayers(src);
  for (const problem of problems) console.error(`check-ui-layers: ${problem}`);
  process.exit(problems.length > 0 ? 1 : 0);
}
