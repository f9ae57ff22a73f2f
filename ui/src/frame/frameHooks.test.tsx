import { act } from "react";
import { describe, expect, it } from "vitest";
import type { Manifest, PageNode } from "../lib/records";
import { render } from "../components/sidebar/componentTesting";
import { useFrameDialogs, type FrameDialogs } from "./useFrameDialogs";
import { useManifestDerived, type ManifestDerived } from "./useManifestDerived";

function node(id: string, kind: PageNode["kind"], children: PageNode[] = [], extra: Partial<PageNode> = {}): PageNode {
  return { id, title: id.toUpperCase(), kind, children, ...extra };
}

// Renders a hook in a component and hands out what its latest render returned.
function renderHook<T, P>(hook: (props: P) => T, props: P) {
  const seen: { current: T | null } = { current: null };
  function Probe(probe: { props: P }) {
    seen.current = hook(probe.props);
    return null;
  }
  const rendered = render(<Probe props={props} />);
  return { seen, rerender: (next: P) => rendered.rerender(<Probe props={next} />) };
}

describe("useManifestDerived", () => {
  const manifest: Manifest = {
    version: 1,
    pages: [
      node("f", "folder", [node("a", "page", [], { icon: "📘", tags: ["x"] })]),
      node("b", "page", [], { tags: ["x", "y"] }),
    ],
    trash: [{ node: node("t", "page", [node("u", "page")]), parentId: null, index: 0, deletedAt: 0 }],
  };

  it("derives the page list, lookup, tags and bin pages of the tree", () => {
    const { seen } = renderHook(useManifestDerived, manifest);
    const derived = seen.current as ManifestDerived;
    expect(derived.pageList).toEqual([
      { id: "a", title: "A", icon: "📘" },
      { id: "b", title: "B", icon: undefined },
    ]);
    expect(["a", "b", "f", "t", "zz"].map(derived.lookup)).toEqual([
      { title: "A", icon: "📘" },
      { title: "B", icon: undefined },
      null,
      null,
      null,
    ]);
    expect(derived.tagNames).toEqual(["x", "y"]);
    expect([...derived.binPageIds]).toEqual(["t", "u"]);
    expect(derived.nodes.get("f")?.kind).toBe("folder");
  });

  it("keeps the same lookup while the manifest is unchanged and makes a new one when it changes", () => {
    const { seen, rerender } = renderHook(useManifestDerived, manifest);
    const first = seen.current!.lookup;
    rerender(manifest);
    expect(seen.current!.lookup).toBe(first);
    rerender({ ...manifest, pages: [node("c", "page")] });
    expect(seen.current!.lookup).not.toBe(first);
    expect(seen.current!.lookup("a")).toBeNull();
  });
});

describe("useFrameDialogs", () => {
  it("asks for Markdown options one question at a time, each settled by its own answer", async () => {
    const { seen } = renderHook(useFrameDialogs, undefined);
    const dialogs = () => seen.current as FrameDialogs;
    let first: Promise<unknown> = Promise.resolve();
    let second: Promise<unknown> = Promise.resolve();
    await act(async () => {
      first = dialogs().askMarkdownOptions("import", "Import a");
      second = dialogs().askMarkdownOptions("export", "Export b");
    });
    const asked = dialogs().optionsRequest;
    expect(asked).toMatchObject({ kind: "import", title: "Import a" });
    await act(async () => dialogs().answerMarkdownOptions({ mapping: "split", level: 2 }));
    await expect(first).resolves.toEqual({ mapping: "split", level: 2 });
    expect(dialogs().optionsRequest).toMatchObject({ kind: "export", title: "Export b" });
    // A new question is a new dialog, not the last one's choices kept.
    expect(dialogs().optionsRequest?.id).not.toBe(asked?.id);
    await act(async () => dialogs().answerMarkdownOptions(null));
    await expect(second).resolves.toBeNull();
    expect(dialogs().optionsRequest).toBeNull();
  });
});
