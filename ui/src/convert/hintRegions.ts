// Hint regions, {% hint style="…" %} … {% endhint %}, found on the parser's tree: their tags are text of
// paragraphs, so text inside code is never a tag, and a region opened in a list item or a quote is closed in
// the same one and keeps its place there. A region holds the blocks between its tags; it does not nest (the
// first closing tag ends it), and a tag without its partner in the same container stays text.
import type { Paragraph, PhrasingContent, RootContent, Text } from "mdast";

/** A region of blocks between a live opening and closing tag, with the opening tag's style. */
export interface HintRegion {
  type: "hintRegion";
  style: string | undefined;
  children: RootContent[];
}

const TAG = /\{%\s*(?:hint(?:\s+style="(\w+)")?|(endhint))\s*%\}/g;

interface Tag {
  /** Index of the paragraph in the container and of the text child in the paragraph. */
  node: number;
  child: number;
  start: number;
  end: number;
  closing: boolean;
  style: string | undefined;
}

function tagsOf(nodes: readonly RootContent[]): Tag[] {
  const tags: Tag[] = [];
  nodes.forEach((node, index) => {
    if (node.type !== "paragraph") return;
    node.children.forEach((child, childIndex) => {
      if (child.type !== "text" || !child.value.includes("{%")) return;
      for (const match of child.value.matchAll(TAG)) {
        const start = match.index;
        tags.push({
          node: index,
          child: childIndex,
          start,
          end: start + match[0].length,
          closing: match[2] !== undefined,
          style: match[1],
        });
      }
    });
  });
  return tags;
}

/** The tags that open and close regions: an opening tag with a closing one after it, and that closing tag. */
function liveTags(tags: readonly Tag[]): Tag[] {
  const live: Tag[] = [];
  let open: Tag | null = null;
  for (const tag of tags) {
    if (open === null && !tag.closing) open = tag;
    else if (open !== null && tag.closing) {
      live.push(open, tag);
      open = null;
    }
  }
  return live;
}

// Text and line breaks at a cut carry no text of the blocks on either side.
function trimEdges(phrasing: PhrasingContent[]): PhrasingContent[] {
  const trimmed = [...phrasing];
  while (trimmed[0]?.type === "break") trimmed.shift();
  while (trimmed.at(-1)?.type === "break") trimmed.pop();
  const first = trimmed[0];
  if (first?.type === "text") trimmed[0] = { ...first, value: first.value.replace(/^\s+/, "") };
  const last = trimmed.at(-1);
  if (last?.type === "text") trimmed[trimmed.length - 1] = { ...last, value: last.value.replace(/[\s\\]+$/, "") };
  return trimmed.filter((node) => node.type !== "text" || node.value !== "");
}

type Piece = RootContent | Tag;

/** A paragraph cut at its live tags into paragraphs and the tags between them. */
function cutParagraph(paragraph: Paragraph, tags: readonly Tag[]): Piece[] {
  const pieces: Piece[] = [];
  let run: PhrasingContent[] = [];
  const flush = () => {
    const phrasing = trimEdges(run);
    if (phrasing.length > 0) pieces.push({ type: "paragraph", children: phrasing });
    run = [];
  };
  paragraph.children.forEach((child, index) => {
    const own = tags.filter((tag) => tag.child === index);
    if (own.length === 0) {
      run.push(child);
      return;
    }
    const text = child as Text;
    let from = 0;
    for (const tag of own) {
      if (tag.start > from) run.push({ type: "text", value: text.value.slice(from, tag.start) });
      flush();
      pieces.push(tag);
      from = tag.end;
    }
    if (from < text.value.length) run.push({ type: "text", value: text.value.slice(from) });
  });
  flush();
  return pieces;
}

/** The nodes of one container with each hint region gathered into one node; the same list when it has none. */
export function withHintRegions(nodes: readonly RootContent[]): (RootContent | HintRegion)[] {
  const live = liveTags(tagsOf(nodes));
  if (live.length === 0) return nodes as RootContent[];
  const pieces: Piece[] = nodes.flatMap((node, index) => {
    const own = live.filter((tag) => tag.node === index);
    return own.length === 0 ? [node] : cutParagraph(node as Paragraph, own);
  });
  const result: (RootContent | HintRegion)[] = [];
  let region: HintRegion | null = null;
  for (const piece of pieces) {
    if ("closing" in piece) {
      if (region === null) region = { type: "hintRegion", style: piece.style, children: [] };
      else {
        result.push(region);
        region = null;
      }
    } else (region?.children ?? result).push(piece);
  }
  return result;
}
