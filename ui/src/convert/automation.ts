// The end-to-end tests drive the window through WebKitWebDriver, which sets navigator.webdriver. In such runs
// only, the file converters are reachable from the page's scripts, so the tests can convert files inside the
// packaged web view before the frame's import menus call them. Nothing is exposed in a user's window.
import type { PageBlock } from "../content/blockShape";

export function exposeConvertersToAutomation(): void {
  if (!navigator.webdriver) return;
  const converters = {
    docxToBlocks: async (bytes: ArrayBuffer) => (await import("./docx")).docxToBlocks(bytes),
    pdfToBlocks: async (bytes: ArrayBuffer) => (await import("./pdf")).pdfToBlocks(bytes),
    markdownToBlocks: async (text: string) => (await import("./markdownConversions")).markdownToBlocks(text),
    blocksToMarkdown: async (blocks: PageBlock[]) => (await import("./markdownConversions")).blocksToMarkdown(blocks),
  };
  Object.defineProperty(window, "quorvelConverters", { value: Object.freeze(converters) });
}
