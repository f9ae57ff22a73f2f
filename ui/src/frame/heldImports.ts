// The Markdown imports between their conversion and their pages' saves. The conversion worker runs these
// steps for the window, so that a large document's text, blocks and saved texts never reach the window's
// thread, only its small tree of nodes; where no worker runs, the window runs the very same steps itself.
import { readTextFile, savePage } from "../bridge/commands";
import { pageText } from "../content/pageFile";
import { importedDocument, type MarkdownImport, type PageSource } from "../convert/importedPages";
import type { MarkdownSource } from "../convert/conversionWorker";
import type { PageNode } from "../lib/records";

export class HeldImports {
  readonly #pages = new Map<number, (PageSource | null)[]>();

  /** Reads and converts a document, and holds its pages; answers the new nodes and the pages' ids. */
  async start(
    importId: number,
    source: MarkdownSource,
    request: MarkdownImport,
  ): Promise<{ roots: PageNode[]; ids: string[] }> {
    const markdown = "path" in source ? await readTextFile(source.path) : source.text;
    const { roots, pages } = importedDocument(markdown, request);
    this.#pages.set(importId, pages);
    return { roots, ids: pages.map((page) => page.id) };
  }

  /** Saves one held page into a workspace and forgets it; its saved text is made only now. */
  async save(importId: number, index: number, workspace: string): Promise<void> {
    const pages = this.#pages.get(importId);
    const page = pages?.[index];
    if (!pages || !page) throw new Error("the imported page is no longer held");
    pages[index] = null;
    await savePage(workspace, page.id, pageText(page.title, page.blocks));
  }

  /** Forgets the pages of an import that are not saved. */
  forget(importId: number): void {
    this.#pages.delete(importId);
  }
}
