// The editor package on its own, with its default blocks and its default view: the floor the typing benchmark
// measures the app against. The blocks come from the benchmark's server; the column is as wide as the app's.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { useCreateBlockNote } from "@blocknote/react";
import { BlockNoteView } from "@blocknote/mantine";
import "@blocknote/core/fonts/inter.css";
import "@blocknote/mantine/style.css";

function Page({ blocks }) {
  const editor = useCreateBlockNote({ initialContent: blocks });
  window.__editor = editor;
  return createElement(BlockNoteView, { editor, theme: "light" });
}

const query = new URLSearchParams(location.search);
const blocks = await (await fetch(query.get("blocks") ?? "blocks.json")).json();
const root = document.getElementById("root");
root.style.maxWidth = `${Number(query.get("width") ?? 720)}px`;
root.style.margin = "0 auto";
createRoot(root).render(createElement(Page, { blocks }));
