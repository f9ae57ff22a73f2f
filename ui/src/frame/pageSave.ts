// Saving a page: the manifest changes a save brings (the title taken from a first heading, the version a
// drawing needs) and the page-file write that every save goes through, queued behind the page's earlier saves.

import { savePage } from "../bridge/commands";
import type { PageText } from "../content/pageFile";
import { titleFromBlocks } from "../lib/blockText";
import { isRecord, type Json } from "../lib/json";
import { findNode, renameNode } from "../lib/pageTree";
import type { Manifest } from "../lib/records";
import type { PageSaves } from "./usePageSaves";

/** The version a workspace needs once a page in it holds a diagram or a chart. */
export const DRAWING_MIN_APP_VERSION = "0.14.0";

function holdsDrawing(blocks: readonly Json[]): boolean {
  return blocks.some(
    (block) =>
      isRecord(block) &&
      (block.type === "diagram" ||
        block.type === "chart" ||
        (Array.isArray(block.children) && holdsDrawing(block.children))),
  );
}

/** The workspace's minAppVersion after a save of these blocks: raised only when it has none. */
export function nextMinAppVersion(current: string | undefined, blocks: readonly Json[]): string | undefined {
  if (current !== undefined && current !== "") return current;
  return holdsDrawing(blocks) ? DRAWING_MIN_APP_VERSION : current;
}

/**
 * The page's title after a save of these blocks, and the manifest with the page renamed to it and the version
 * its drawings need. The very same manifest when neither changes, so the caller saves no manifest then.
 */
export function manifestAfterSave(
  manifest: Manifest,
  id: string,
  blocks: readonly Json[],
  untitled: string,
): { manifest: Manifest; title: string } {
  const node = findNode(manifest.pages, id);
  const title = titleFromBlocks(blocks, node?.title ?? untitled, untitled);
  let next = manifest;
  if (node !== null && node.title !== title) next = { ...next, pages: renameNode(next.pages, id, title) };
  const minAppVersion = nextMinAppVersion(next.minAppVersion, blocks);
  if (minAppVersion !== next.minAppVersion) next = { ...next, minAppVersion };
  return { manifest: next, title };
}

/**
 * Writes a page's saved text after the saves queued before it for the same page of the same workspace. A text
 * given as a function is made when its turn comes, so what it reads or writes first is ordered with the page's
 * other saves.
 */
export function savePageFile(
  saves: Pick<PageSaves, "enqueueSave">,
  path: string,
  id: string,
  page: PageText | (() => Promise<PageText>),
): Promise<void> {
  return saves.enqueueSave(path, id, async () => {
    await savePage(path, id, typeof page === "function" ? await page() : page);
  });
}
