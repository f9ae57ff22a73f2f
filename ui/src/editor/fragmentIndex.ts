import { Fragment } from "prosemirror-model";

// Finding the child at a position inside a fragment walks its children from the first one. The top-level group
// of a very long page has tens of thousands of them, and the editor package resolves the position of every block
// it draws and of every block it gives an id, so each block put in at the end of such a page cost time in
// proportion to the page, and taking in a long page a piece at a time grew with its square. Fragments never
// change, so a long one keeps the start offsets of its children, found the first time they are asked for, and
// a position is looked up in them by halves. Short fragments keep the package's own walk.

interface FoundIndex {
  index: number;
  offset: number;
}

interface FindsIndex {
  findIndex(pos: number): FoundIndex;
}

/** Fragments with fewer children are walked: the walk costs less than the offsets. */
const INDEXED_FROM_CHILDREN = 256;

const startsOfFragment = new WeakMap<Fragment, Float64Array>();

/** The start offset of every child of the fragment, then the fragment's end. */
function startsOf(fragment: Fragment): Float64Array {
  let starts = startsOfFragment.get(fragment);
  if (starts === undefined) {
    starts = new Float64Array(fragment.childCount + 1);
    let offset = 0;
    for (let i = 0; i < fragment.childCount; i++) {
      starts[i] = offset;
      offset += fragment.child(i).nodeSize;
    }
    starts[fragment.childCount] = offset;
    startsOfFragment.set(fragment, starts);
  }
  return starts;
}

let installed = false;

/** Makes position look-ups in long fragments take time in proportion to the logarithm of their length. */
export function indexLongFragments(): void {
  if (installed) return;
  installed = true;
  const proto = Fragment.prototype as unknown as FindsIndex;
  const walk = proto.findIndex;
  proto.findIndex = function (this: Fragment, pos: number): FoundIndex {
    // The ends and positions outside the fragment keep the walk's answers and errors.
    if (this.childCount < INDEXED_FROM_CHILDREN || pos <= 0 || pos >= this.size) return walk.call(this, pos);
    const starts = startsOf(this);
    // The first child that ends at or after the position, as the walk finds it.
    let low = 0;
    let high = this.childCount - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (starts[middle + 1] >= pos) high = middle;
      else low = middle + 1;
    }
    const end = starts[low + 1];
    return end === pos ? { index: low + 1, offset: end } : { index: low, offset: starts[low] };
  };
}
