// The layer check on small source trees written here, and on the web UI's own sources.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { checkLayers } from "./check-ui-layers.mjs";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const work = mkdtempSync(path.join(tmpdir(), "quorvel-layers-"));
after(() => rmSync(work, { recursive: true, force: true }));

let trees = 0;
function tree(files) {
  const src = path.join(work, String(trees++));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(src, name)), { recursive: true });
    writeFileSync(path.join(src, name), text);
  }
  return src;
}

// Modules every case may build on: a pure helper and the texts, beside the React context the texts' index
// also exports.
const base = {
  "lib/json.ts": "export const isRecord = (value: unknown) => typeof value === 'object';\n",
  "i18n/translate.ts": "export const translate = (key: string) => key;\n",
  "i18n/context.tsx": 'import { createContext } from "react";\nexport const Texts = createContext(null);\n',
  "i18n/index.ts": 'export { translate } from "./translate";\nexport { Texts } from "./context";\n',
  "editor/schema.ts": "export const schema = {};\n",
  "bridge/host.ts": "export const invoke = async (name: string) => name;\n",
  "bridge/commands.ts": 'import { invoke } from "./host";\nexport const readTextFile = (path: string) => invoke(path);\n',
};

describe("checkLayers", () => {
  const cases = [
    {
      name: "content and convert on content, lib and the texts",
      files: {
        "content/shape.ts": 'import { isRecord } from "../lib/json";\nexport type { Shape } from "./types";\n',
        "content/types.ts": "export type Shape = Record<string, unknown>;\n",
        "convert/markdown.ts": [
          "import {",
          "  isRecord,",
          '} from "../lib/json";',
          'import type { Shape } from "../content/shape";',
          'import { translate } from "../i18n/translate";',
          'export const load = () => import("./docx");',
          "",
        ].join("\n"),
        "convert/docx.ts": 'import { isRecord } from "@blocknote/core";\n',
      },
      problems: [],
    },
    {
      name: "a converter importing the editor",
      files: { "convert/markdown.ts": 'import { schema } from "../editor/schema";\n' },
      problems: ["convert/markdown.ts -> editor/schema.ts: convert/ may import only content/, convert/, lib/, i18n/"],
    },
    {
      name: "a converter reading a file through the host bridge, directly or behind a pure module",
      files: {
        "convert/importedPages.ts": 'import { readTextFile } from "../bridge/commands";\n',
        "lib/pageSaves.ts": 'export { invoke } from "../bridge/host";\n',
        "content/pageFile.ts": 'import type { invoke } from "../lib/pageSaves";\n',
      },
      problems: [
        "content/pageFile.ts -> lib/pageSaves.ts -> bridge/host.ts: content/ may import only content/, lib/, i18n/",
        "convert/importedPages.ts -> bridge/commands.ts: convert/ may import only content/, convert/, lib/, i18n/",
      ],
    },
    {
      name: "the page format importing a converter",
      files: {
        "content/shape.ts": 'export { load } from "../convert/markdown";\n',
        "convert/markdown.ts": "export const load = 1;\n",
      },
      problems: ["content/shape.ts -> convert/markdown.ts: content/ may import only content/, lib/, i18n/"],
    },
    {
      name: "React reached through the texts' index, told once for two files",
      files: {
        "content/a.ts": 'import { translate } from "../i18n";\n',
        "content/b.ts": 'import "./a";\nimport { translate } from "../i18n";\n',
      },
      problems: ["content/a.ts -> i18n/index.ts -> i18n/context.tsx: a view module or a stylesheet"],
    },
    {
      name: "a React package behind a helper, a stylesheet and a missing module",
      files: {
        "lib/icons.ts": 'export { Info } from "lucide-react";\n',
        "convert/pdf.ts": 'import { Info } from "../lib/icons";\nimport "./pdf.css";\nimport { gone } from "./gone";\n',
        "convert/pdf.css": "p {}\n",
      },
      problems: [
        "convert/pdf.ts -> convert/pdf.css: a view module or a stylesheet",
        "convert/pdf.ts -> ./gone: not found",
        "convert/pdf.ts -> lib/icons.ts -> lucide-react: a React package",
      ],
    },
    {
      name: "tests import what they need",
      files: {
        "convert/markdown.test.ts": 'import { schema } from "../editor/schema";\nimport { render } from "react-dom";\n',
        "content/shape.test.tsx": 'import { schema } from "../editor/schema";\n',
      },
      problems: [],
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.deepEqual(checkLayers(tree({ ...base, ...c.files })), c.problems, c.name);
    });
  }
});

describe("the command", () => {
  test("fails and prints the chain when a layer is broken", () => {
    const src = tree({ ...base, "convert/markdown.ts": 'import { schema } from "../editor/schema";\n' });
    const result = spawnSync(process.execPath, [path.join(top, "tools/check-ui-layers.mjs"), src], { encoding: "utf8" });
    assert.equal(result.status, 1);
    assert.equal(
      result.stderr,
      "check-ui-layers: convert/markdown.ts -> editor/schema.ts: convert/ may import only content/, convert/, lib/, i18n/\n",
    );
  });

  test("passes on the web UI's sources", () => {
    const result = spawnSync(process.execPath, [path.join(top, "tools/check-ui-layers.mjs")], { encoding: "utf8" });
    assert.equal(result.stderr, "");
    assert.equal(result.status, 0);
  });
});
