// The worker's entry: it runs the Markdown conversions of large texts and pages away from the window's thread,
// the steps of a Markdown import from reading its file to saving its pages, and the reading of Word files.
import type { WorkerAnswer, WorkerRequest } from "./convert/conversionWorker";
import { readMarkdownPage, writeMarkdownPage } from "./convert/pageMarkdown";
import { HeldImports } from "./frame/heldImports";

const PART_BLOCKS = 250;

// Typed by hand: the UI is compiled against the window's library, not the worker's.
const scope = globalThis as unknown as {
  addEventListener(type: "message", listener: (event: MessageEvent<WorkerRequest>) => void): void;
  postMessage(message: WorkerAnswer): void;
};

const imports = new HeldImports();

async function answer(request: WorkerRequest): Promise<unknown> {
  switch (request.kind) {
    case "write":
      return writeMarkdownPage(request.blocks);
    case "read": {
      const blocks = readMarkdownPage(request.markdown);
      for (let start = 0; start < blocks.length; start += PART_BLOCKS)
        scope.postMessage({ id: request.id, part: blocks.slice(start, start + PART_BLOCKS) });
      return null;
    }
    case "import":
      return imports.start(request.importId, request.source, request.request);
    case "save":
      return imports.save(request.importId, request.index, request.workspace);
    case "forget":
      return imports.forget(request.importId);
    case "docx":
      return (await import("./convert/docxRead")).docxToHtmlPieces(request.bytes);
  }
}

scope.addEventListener("message", (event) => {
  const request = event.data;
  answer(request).then(
    (result) => scope.postMessage({ id: request.id, result }),
    (error: unknown) =>
      scope.postMessage({ id: request.id, error: error instanceof Error ? error.message : String(error) }),
  );
});
