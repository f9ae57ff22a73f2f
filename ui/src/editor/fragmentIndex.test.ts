import { Fragment, Schema } from "prosemirror-model";
import { describe, expect, it } from "vitest";
import { indexLongFragments } from "./fragmentIndex";

const schema = new Schema({
  nodes: {
    doc: { content: "block+" },
    paragraph: { group: "block", content: "text*" },
    rule: { group: "block" },
    text: {},
  },
});

/** The package's walk, written out: the first child that ends at or after the position. */
function walked(fragment: Fragment, pos: number): { index: number; offset: number } {
  let offset = 0;
  for (let index = 0; ; index++) {
    const end = offset + fragment.child(index).nodeSize;
    if (end >= pos) return end === pos ? { index: index + 1, offset: end } : { index, offset };
    offset = end;
  }
}

// Children of many sizes: empty and long paragraphs, and leaves of size one.
function fragmentOf(count: number): Fragment {
  const nodes = Array.from({ length: count }, (_, i) =>
    i % 5 === 4
      ? schema.nodes.rule.create()
      : schema.nodes.paragraph.create(null, i % 3 === 0 ? [] : [schema.text("x".repeat(1 + (i % 11)))]),
  );
  return Fragment.from(nodes);
}

type FindsIndex = { findIndex(pos: number): { index: number; offset: number } };

describe("position look-ups in fragments", () => {
  indexLongFragments();
  for (const count of [3, 255, 256, 1000]) {
    it(`answer as the walk at every position of a fragment of ${count} children`, () => {
      const fragment = fragmentOf(count);
      for (let pos = 1; pos < fragment.size; pos++) {
        expect({ ...(fragment as unknown as FindsIndex).findIndex(pos) }, `position ${pos}`).toEqual(
          walked(fragment, pos),
        );
      }
    });
  }

  it("resolve positions of a long document to the nodes around them", () => {
    const doc = schema.nodes.doc.create(null, fragmentOf(1000));
    for (const pos of [1, 2, 500, 1234, doc.content.size - 1]) {
      const $pos = doc.resolve(pos);
      expect($pos.pos).toBe(pos);
      expect($pos.start() + $pos.parentOffset).toBe(pos);
      expect(doc.childBefore(pos).offset + (doc.childBefore(pos).node?.nodeSize ?? 0)).toBeGreaterThanOrEqual(pos);
    }
  });

  it("keep the walk's error for a position outside the fragment", () => {
    const fragment = fragmentOf(1000) as unknown as FindsIndex;
    expect(() => fragment.findIndex(-1)).toThrow(RangeError);
    expect(() => fragment.findIndex((fragment as unknown as Fragment).size + 1)).toThrow(RangeError);
  });
});
