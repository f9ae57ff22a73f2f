// Runs bench/markdown_conversion.measure.ts under the web UI's Vitest (see bench/markdown_bench.mjs). A plain
// object, and the packages the measurement names itself mapped into ui/node_modules: bare imports resolve from
// the importing file's folder, and packages live only under ui/.
import { fileURLToPath } from "node:url";

export default {
  root: fileURLToPath(new URL("../ui", import.meta.url)),
  resolve: {
    alias: Object.fromEntries(
      ["commonmark-spec", "markdown-it", "mdast-util-to-markdown", "mdast-util-gfm"].map((name) => [
        name,
        fileURLToPath(new URL(`../ui/node_modules/${name}`, import.meta.url)),
      ]),
    ),
  },
  test: {
    environment: "node",
    globals: true,
    include: ["../bench/markdown_conversion.measure.ts"],
  },
};
