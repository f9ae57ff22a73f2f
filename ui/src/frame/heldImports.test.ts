import { describe, expect, it } from "vitest";
import { hostAnswers, hostCalls } from "../../test/hostStandIn";
import { HeldImports } from "./heldImports";

const MARKDOWN = "# Plan\n\nIntro.\n\n## Alpha\n\nFirst.\n";
const OPTIONS = { title: "plan", mapping: "split", level: 2, untitled: "Untitled" } as const;

describe("HeldImports", () => {
  it("reads the file through the host, holds the pages and saves each one's text when asked", async () => {
    hostAnswers.set("read_text_file", { ok: MARKDOWN });
    hostAnswers.set("save_page", { ok: null });
    const held = new HeldImports();
    const { roots, ids } = await held.start(1, { path: "/in/plan.md" }, OPTIONS);
    expect(roots).toMatchObject([{ title: "Plan", children: [{ title: "Alpha" }] }]);
    expect(ids).toEqual([roots[0].id, roots[0].children[0].id]);
    await held.save(1, 1, "/ws");
    expect(hostCalls.map(({ name, args }) => [name, args.path ?? null, args.id ?? null, args.title ?? null])).toEqual([
      ["read_text_file", "/in/plan.md", null, null],
      ["save_page", "/ws", ids[1], "Alpha"],
    ]);
    const saved = hostCalls[1].args;
    expect(JSON.parse(saved.content as string).map((block: { type: string }) => block.type)).toEqual([
      "heading",
      "paragraph",
    ]);
    expect(saved.text).toBe("Alpha\nFirst.\n");
  });

  describe("a page not held any more is not saved", () => {
    const cases: { name: string; after: (held: HeldImports) => Promise<void> | void }[] = [
      { name: "saved once already", after: (held) => held.save(2, 0, "/ws") },
      { name: "its import forgotten", after: (held) => held.forget(2) },
    ];
    it.each(cases)("$name", async ({ after }) => {
      hostAnswers.set("save_page", { ok: null });
      const held = new HeldImports();
      await held.start(2, { text: MARKDOWN }, OPTIONS);
      await after(held);
      const calls = hostCalls.length;
      await expect(held.save(2, 0, "/ws")).rejects.toThrow("the imported page is no longer held");
      expect(hostCalls.length).toBe(calls);
    });
  });

  it("a file that cannot be read fails the start with the host's error and holds nothing", async () => {
    hostAnswers.set("read_text_file", { error: "No such file or directory" });
    const held = new HeldImports();
    await expect(held.start(3, { path: "/gone.md" }, OPTIONS)).rejects.toBe("No such file or directory");
    await expect(held.save(3, 0, "/ws")).rejects.toThrow("the imported page is no longer held");
  });
});
