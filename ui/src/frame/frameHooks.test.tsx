import { act } from "react";
import { describe, expect, it } from "vitest";
import type { Manifest, PageNode } from "../lib/records";
import { hostAnswers, hostCalls } from "../../test/hostStandIn";
import { render, settle } from "../../test/render";
import { savePageFile } from "./pageSave";
import { pageText } from "../content/pageFile";
import { useFrameDialogs, type FrameDialogs } from "./useFrameDialogs";
import { useManifestDerived, type ManifestDerived } from "./useManifestDerived";
import { usePageSaves, type PageSaves } from "./usePageSaves";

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

describe("usePageSaves and savePageFile", () => {
  it("runs a page's saves one after another, and a failed one never holds back the next", async () => {
    const { seen } = renderHook(usePageSaves, undefined);
    const saves = seen.current as PageSaves;
    const order: string[] = [];
    let failFirst: (reason: unknown) => void = () => undefined;
    const first = saves.enqueueSave("/ws", "p", () => new Promise((_, reject) => (failFirst = reject)));
    const second = saves.enqueueSave("/ws", "p", async () => void order.push("second"));
    const other = saves.enqueueSave("/ws", "q", async () => void order.push("other page"));
    await other;
    expect(order).toEqual(["other page"]);
    failFirst("disk full");
    await expect(first).rejects.toBe("disk full");
    await second;
    expect(order).toEqual(["other page", "second"]);
    await settle();
    expect(saves.pendingSaves("/ws", "p")).toBeUndefined();
  });

  it("writes the page file with the index text and page links of its blocks", async () => {
    const { seen } = renderHook(usePageSaves, undefined);
    hostAnswers.set("save_page", { ok: null });
    const blocks = [
      {
        type: "paragraph",
        content: [
          { type: "text", text: "See " },
          { type: "pageLink", props: { pageId: "q", label: "Setup" } },
        ],
      },
    ];
    await savePageFile(seen.current as PageSaves, "/ws", "p", pageText("Plans", blocks));
    expect(hostCalls.map((call) => call.args)).toEqual([
      { path: "/ws", id: "p", content: JSON.stringify(blocks), title: "Plans", text: "See Setup\n", links: ["q"] },
    ]);
  });
});
