import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { dropSuggestionStyles } from "./vite/dropSuggestionStyles.ts";

// The build lands in the repository's dist/, which the native build packs into the executable.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  server: { port: 1420, strictPort: true },
  css: { postcss: { plugins: [dropSuggestionStyles()] } },
  // The Markdown reader runs in a worker, which has no document: the browser build of this package decodes
  // character references through one, its plain build through a table.
  resolve: {
    alias: {
      "decode-named-character-reference": fileURLToPath(
        new URL("./node_modules/decode-named-character-reference/index.js", import.meta.url),
      ),
    },
  },
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
    target: "es2022",
    // The web view is a current WebKit: keep the stylesheet's OKLCH colours and color-mix() as written.
    cssTarget: "safari18",
    // The heavy parts (diagrams, charts, grammars, the licence texts) are chunks loaded on first use, large
    // by design; bench/bundle_size.mjs holds the start page's script to its budget.
    chunkSizeWarningLimit: 2500,
    reportCompressedSize: false,
    // The editor's page, and the page of the hidden view that diagrams are drawn in.
    rolldownOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        diagramDrawer: fileURLToPath(new URL("./diagram-drawer.html", import.meta.url)),
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "vite/**/*.test.ts"],
    // Mounting the block editor under jsdom takes seconds on a busy machine; the default 5 s fails there.
    testTimeout: 30000,
    // Set-up hooks write real sample files with outside programs (cairo, pandoc), which is slow there too.
    hookTimeout: 60000,
    // mammoth reads an ArrayBuffer through a browser module of its own, which the app's bundle takes (its Node
    // module wants a Buffer); the tests load the package's browser build, which holds that module.
    alias: { mammoth: "mammoth/mammoth.browser.js" },
  },
});
