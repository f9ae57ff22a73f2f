// Runs bench/markdown_conversion.measure.ts under the web UI's Vitest and jsdom (see bench/markdown_bench.mjs).
// A plain object, and the one package the measurement names itself mapped into ui/node_modules: bare imports
// resolve from the importing file's folder, and packages live only under ui/.
import { fileURLToPath } from "node:url";

export default {
  root: fileURLToPath(new URL("../ui", import.meta.url)),
  resolve: { alias: { "commonmark-spec": fileURLToPath(new URL("../ui/node_modules/commonmark-spec/index.js", import.meta.url)) } },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["../bench/markdown_conversion.measure.ts"],
  },
};
