// The worker that runs the Markdown conversions of large texts and pages away from the window's thread, and
// the import of a Markdown document from reading its file to saving its pages.
import type { PageBlock } from "../content/blockShape";
import {
  importedDocument,
  type MarkdownImport,
  type PageSource,
  type PageText,
  pageText,
  savePageText,
} from "./importedPages";
import { readMarkdownPage, writeMarkdownPage } from "./markdownConvert";

export type Conversion =
  | { kind: "read"; markdown: string }
  | { kind: "write"; blocks: readonly PageBlock[] }
  /** Answers the new nodes and the ids of the pages to save; the pages stay here until saved. */
  | { kind: "import"; request: MarkdownImport }
  /** Saves one page of an import into a workspace, then forgets it. */
  | { kind: "save"; importId: number; index: number; workspace: string }
  /** Forgets what is left of an import; answers nothing. */
  | { kind: "release"; importId: number };
export type ConversionRequest = Conversion & { id: number };

/**
 * Read blocks come in parts, then a last answer without a result; a written text comes whole. Each message
 * is unpacked on the window's thread in one go, so parts keep every pause there short.
 */
export type ConversionAnswer =
  { id: number; part: PageBlock[] } | { id: number; result: unknown } | { id: number; error: string };

const PART_BLOCKS = 250;

// Typed by hand: the UI is compiled against the window's library, not the worker's.
const scope = globalThis as unknown as {
  addEventListener(type: "message", listener: (event: MessageEvent<ConversionRequest>) => void): void;
  postMessage(message: ConversionAnswer): void;
};

const imports = new Map<number, (PageSource | null)[]>();

// The page's stored text is made here, out of the caller's frame, so that only the text is held while it is sent.
function takePage(importId: number, index: number): PageText {
  const pages = imports.get(importId);
  const page = pages?.[index];
  if (!pages || !page) throw new Error("the imported page is no longer held");
  pages[index] = null;
  return pageText(page);
}

async function answer(request: ConversionRequest): Promise<unknown> {
  switch (request.kind) {
    case "write":
      return writeMarkdownPage(request.blocks);
    case "read": {
      const blocks = readMarkdownPage(request.markdown);
      for (let start = 0; start < blocks.length; start += PART_BLOCKS)
        scope.postMessage({ id: request.id, part: blocks.slice(start, start + PART_BLOCKS) });
      return null;
    }
    case "import": {
      const { roots, pages } = await importedDocument(request.request);
      imports.set(request.id, pages);
      return { roots, ids: pages.map((page) => page.id) };
    }
    case "save":
      return savePageText(request.workspace, takePage(request.importId, request.index));
    case "release":
      imports.delete(request.importId);
      return undefined;
  }
}

scope.addEventListener("message", (event) => {
  const request = event.data;
  answer(request).then(
    (result) => {
      if (request.kind !== "release") scope.postMessage({ id: request.id, result });
    },
    (error: unknown) =>
      scope.postMessage({ id: request.id, error: error instanceof Error ? error.message : String(error) }),
  );
});
