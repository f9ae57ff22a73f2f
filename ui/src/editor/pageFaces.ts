// A face loads the first time some text asks for it, and once it has loaded the engine restyles and lays out the
// whole page again: on a long page, most of a second after the page shows or after its first chart lands. The
// faces a page's blocks and drawings ask for (the code font, and every weight of the editor package's "Inter",
// which chart text reaches) are loaded with the first editor, before the pages and drawings that need them.

let started = false;

/** Starts loading the faces of page content, once; the loads finish on their own, and a face that fails stays unloaded. */
export function loadPageFaces(): void {
  if (started || !document.fonts) return;
  started = true;
  for (const face of document.fonts) {
    if (face.family.replaceAll('"', "") === "Inter") face.load().catch(() => undefined);
  }
  const mono = getComputedStyle(document.documentElement).getPropertyValue("--mono").trim() || "monospace";
  for (const weight of [400, 700]) document.fonts.load(`${weight} 14px ${mono}`).catch(() => undefined);
}
