import { describe, expect, it } from "vitest";
import type { SearchHit } from "../../lib/records";
import { BacklinksPanel } from "./BacklinksPanel";
import { hostAnswers, hostCalls } from "../../../test/hostStandIn";
import { click, render, settle, texts } from "../../../test/render";

const hits: SearchHit[] = [
  { id: "a", title: "Alpha", snippet: "" },
  { id: "b", title: "", snippet: "" },
  { id: "c", title: "Gamma", snippet: "" },
];

describe("BacklinksPanel", () => {
  it("lists the linking pages without those in the bin, and shows a restored one at once", async () => {
    hostAnswers.set("backlinks", { ok: hits });
    const opened: string[] = [];
    const panel = (hidden: Set<string>) => (
      <BacklinksPanel
        workspacePath="/ws"
        pageId="p"
        refreshKey={0}
        hiddenIds={hidden}
        onOpen={(id) => opened.push(id)}
      />
    );
    const { host, rerender } = render(panel(new Set(["c"])));
    await settle();
    expect(hostCalls).toEqual([{ name: "backlinks", args: { path: "/ws", id: "p" } }]);
    expect(host.querySelector(".backlinks-title")!.textContent).toBe("Linked references 2");
    expect(texts(host, ".backlink-row")).toEqual(["Alpha", "Untitled"]);
    click(host.querySelectorAll(".backlink-row")[1]);
    expect(opened).toEqual(["b"]);
    rerender(panel(new Set()));
    expect(host.querySelector(".backlinks-count")!.textContent).toBe("3");
    expect(hostCalls.length).toBe(1);
  });

  it("renders nothing without linking pages and nothing when the query fails", async () => {
    hostAnswers.set("backlinks", { ok: [] });
    const first = render(<BacklinksPanel workspacePath="/ws" pageId="p" refreshKey={0} onOpen={() => {}} />);
    await settle();
    expect(first.host.innerHTML).toBe("");
    hostAnswers.set("backlinks", { error: "no such table: links" });
    const second = render(<BacklinksPanel workspacePath="/ws" pageId="p" refreshKey={0} onOpen={() => {}} />);
    await settle();
    expect(second.host.innerHTML).toBe("");
  });

  it("asks again when the refresh key rises, and drops an answer for a page no longer open", async () => {
    const pending: ((value: SearchHit[]) => void)[] = [];
    hostAnswers.set("backlinks", () => new Promise((resolve) => pending.push(resolve)));
    const panel = (pageId: string, refreshKey: number) => (
      <BacklinksPanel workspacePath="/ws" pageId={pageId} refreshKey={refreshKey} onOpen={() => {}} />
    );
    const { host, rerender } = render(panel("p", 0));
    await settle();
    rerender(panel("p", 1));
    await settle();
    rerender(panel("q", 1));
    await settle();
    expect(hostCalls.map((call) => call.args)).toEqual([
      { path: "/ws", id: "p" },
      { path: "/ws", id: "p" },
      { path: "/ws", id: "q" },
    ]);
    pending[2]([hits[0]]);
    await settle();
    pending[0](hits);
    pending[1](hits);
    await settle();
    expect(texts(host, ".backlink-row")).toEqual(["Alpha"]);
  });

  it("shows its title in German", async () => {
    hostAnswers.set("backlinks", { ok: [hits[1]] });
    const { host } = render(<BacklinksPanel workspacePath="/ws" pageId="p" refreshKey={0} onOpen={() => {}} />, "de");
    await settle();
    expect(host.querySelector(".backlinks-title")!.textContent).toBe("Verweise auf diese Seite 1");
    expect(texts(host, ".backlink-row")).toEqual(["Ohne Titel"]);
  });
});
