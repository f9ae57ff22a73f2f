// Where a page is read: the top-level block at the top of its scrolling column, and how far that block's top
// stands from the column's top. On a long page the blocks far from the view stand in with estimated heights, so
// the same scroll offset shows other blocks once more or fewer of them are drawn; the block itself does not move.

export interface BlockPlace {
  /** The block at the top of the view, or null above the page's first block. */
  blockId: string | null;
  /** The block's top, in pixels below the column's top (negative when it begins above). */
  offset: number;
  /** The column's scroll offset: the place itself above the first block, and a guess while the block is not in. */
  scrollTop: number;
}

/** The index of the first element that ends below `top`, by halves: the elements stand in the page's order. */
export function firstEndingBelow(elements: HTMLCollection, top: number): number {
  let low = 0;
  let high = elements.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (elements[middle].getBoundingClientRect().bottom <= top) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The elements of the page's top-level blocks, in a column that shows one page. */
function topLevelBlocks(column: HTMLElement): HTMLCollection | null {
  return column.querySelector(".bn-editor .bn-block-group")?.children ?? null;
}

export function placeAtTop(column: HTMLElement): BlockPlace {
  const top = column.getBoundingClientRect().top;
  const blocks = topLevelBlocks(column);
  const scrollTop = column.scrollTop;
  if (blocks === null || blocks.length === 0 || blocks[0].getBoundingClientRect().top >= top) {
    return { blockId: null, offset: 0, scrollTop };
  }
  const block = blocks[Math.min(firstEndingBelow(blocks, top), blocks.length - 1)];
  return { blockId: block.getAttribute("data-id"), offset: block.getBoundingClientRect().top - top, scrollTop };
}

/** Scrolls the column to the place; false while the place's block is not in the page or cannot be reached yet. */
export function scrollToPlace(column: HTMLElement, place: BlockPlace): boolean {
  const block = place.blockId === null ? null : column.querySelector(`[data-id="${CSS.escape(place.blockId)}"]`);
  if (block === null) {
    column.scrollTop = place.scrollTop;
    return place.blockId === null && Math.abs(column.scrollTop - place.scrollTop) < 1;
  }
  const away = () => block.getBoundingClientRect().top - column.getBoundingClientRect().top - place.offset;
  column.scrollTop += away();
  return Math.abs(away()) < 1;
}
