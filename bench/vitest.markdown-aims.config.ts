// Runs bench/markdown_aims.measure.ts under the web UI's Vitest (see bench/markdown_aims_bench.mjs).
import { fileURLToPath } from "node:url";

export default {
  root: fileURLToPath(new URL("../ui", import.meta.url)),
  test: {
    environment: "node",
    globals: true,
    include: ["../bench/markdown_aims.measure.ts"],
    testTimeout: 3_600_000,
  },
};
