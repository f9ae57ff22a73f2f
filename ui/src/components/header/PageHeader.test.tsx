import { act } from "react";
import { describe, expect, it } from "vitest";
import type { PageNode } from "../../lib/records";
import { PageHeader, type PageHeaderProps } from "./PageHeader";
import { PAGE_ICONS } from "./headerRules";
import { hostAnswers, hostCalls } from "../../../test/hostStandIn";
import { click, key, render, settle, texts, typeInto } from "../../../test/render";

type Call = [string, ...unknown[]];

function setup(node: Partial<PageNode> = {}, allTags: string[] = []) {
  const calls: Call[] = [];
  const props: PageHeaderProps = {
    node: { id: "p1", title: "Plan", kind: "page", children: [], ...node },
    workspacePath: "/ws",
    allTags,
    readOnly: false,
    onSetIcon: (icon) => calls.push(["onSetIcon", icon]),
    onPickCover: () => calls.push(["onPickCover"]),
    onRemoveCover: () => calls.push(["onRemoveCover"]),
    onSetTags: (tags) => calls.push(["onSetTags", tags]),
  };
  return { props, calls };
}

function openTagInput(host: HTMLElement): HTMLInputElement {
  click(host.querySelector(".add-tag"));
  const input = host.querySelector<HTMLInputElement>(".tag-input");
  if (input === null) throw new Error("no tag input");
  return input;
}

describe("tags", () => {
  it("suggests the workspace's tags the page lacks, filtered by the typed text", () => {
    const { props, calls } = setup({ tags: ["foo"] }, ["Boot", "foo", "Zeta"]);
    const { host } = render(<PageHeader {...props} />);
    const input = openTagInput(host);
    expect(document.activeElement).toBe(input);
    expect(input.placeholder).toBe("tag…");
    expect(texts(host, ".tag-suggest-opt")).toEqual(["#Boot", "#Zeta"]);
    typeInto(input, "OO");
    expect(texts(host, ".tag-suggest-opt")).toEqual(["#Boot"]);
    typeInto(input, "FOO");
    key(input, "Enter");
    expect(host.querySelector(".tag-input")).toBeNull();
    expect(calls).toEqual([]);
  });

  it("adds the trimmed text at the end on Enter, once", () => {
    const { props, calls } = setup({ tags: ["a"] });
    const { host } = render(<PageHeader {...props} />);
    const input = openTagInput(host);
    typeInto(input, "  bar  ");
    key(input, "Enter");
    act(() => input.blur());
    expect(calls).toEqual([["onSetTags", ["a", "bar"]]]);
  });

  it("adds on leaving the field, discards on Escape", () => {
    const { props, calls } = setup();
    const { host } = render(<PageHeader {...props} />);
    let input = openTagInput(host);
    typeInto(input, "gone");
    key(input, "Escape");
    expect(host.querySelector(".tag-input")).toBeNull();
    input = openTagInput(host);
    expect(input.value).toBe("");
    typeInto(input, "kept");
    act(() => input.blur());
    expect(calls).toEqual([["onSetTags", ["kept"]]]);
  });

  it("a pressed suggestion is added instead of the typed text", () => {
    const { props, calls } = setup({}, ["alpha", "beta"]);
    const { host } = render(<PageHeader {...props} />);
    const input = openTagInput(host);
    typeInto(input, "a");
    const option = host.querySelectorAll(".tag-suggest-opt")[1];
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    act(() => {
      option.dispatchEvent(press);
    });
    expect(press.defaultPrevented).toBe(true);
    expect(calls).toEqual([["onSetTags", ["beta"]]]);
  });

  it("removes a chip's tag, and the last one leaves an empty list", () => {
    const { props, calls } = setup({ tags: ["one", "two"] });
    const { host, rerender } = render(<PageHeader {...props} />);
    expect(texts(host, ".tag-chip")).toEqual(["#one", "#two"]);
    click(host.querySelectorAll(".tag-remove")[0]);
    rerender(<PageHeader {...props} node={{ ...props.node, tags: ["two"] }} />);
    click(host.querySelector(".tag-remove"));
    expect(calls).toEqual([
      ["onSetTags", ["two"]],
      ["onSetTags", []],
    ]);
  });
});

describe("icon", () => {
  it("a page without icon and cover offers Tag, Add icon and Add cover", () => {
    const { props, calls } = setup();
    const { host } = render(<PageHeader {...props} />);
    expect(host.querySelector(".page-header")!.className).not.toContain("has-cover");
    expect(texts(host, ".hdr-btn")).toEqual(["Tag", "Add icon", "Add cover"]);
    click(host.querySelector(".add-cover"));
    expect(calls).toEqual([["onPickCover"]]);
  });

  it("the picker offers the 48 icons, picks one and closes", async () => {
    const { props, calls } = setup();
    const { host } = render(<PageHeader {...props} />);
    click(host.querySelector(".add-icon"));
    expect(texts(host, ".emoji-btn")).toEqual([...PAGE_ICONS]);
    click(host.querySelectorAll(".emoji-btn")[10]);
    expect(host.querySelector(".emoji-pop")).toBeNull();
    expect(calls).toEqual([["onSetIcon", "🗂️"]]);
  });

  it("the remove button works on a page without an icon", () => {
    const { props, calls } = setup();
    const { host } = render(<PageHeader {...props} />);
    click(host.querySelector(".add-icon"));
    expect(host.querySelector(".emoji-remove")!.textContent).toBe("REMOVE ICON");
    click(host.querySelector(".emoji-remove"));
    expect(calls).toEqual([["onSetIcon", null]]);
    expect(host.querySelector(".emoji-pop")).toBeNull();
  });

  it("closes on Escape and on a click outside, but not on the click that opened it or inside it", async () => {
    const { props, calls } = setup({ icon: "🔥" });
    const { host } = render(<PageHeader {...props} />);
    expect(host.querySelector(".page-icon")!.getAttribute("title")).toBe("Change icon");
    expect(host.querySelector(".add-icon")).toBeNull();
    click(host.querySelector(".page-icon"));
    await settle();
    expect(host.querySelector(".emoji-pop")).not.toBeNull();
    click(host.querySelector(".emoji-grid"));
    expect(host.querySelector(".emoji-pop")).not.toBeNull();
    click(document.body);
    expect(host.querySelector(".emoji-pop")).toBeNull();
    click(host.querySelector(".page-icon"));
    await settle();
    key(document.body, "Escape");
    expect(host.querySelector(".emoji-pop")).toBeNull();
    expect(calls).toEqual([]);
  });
});

describe("cover", () => {
  it("reads the cover back and shows it with its actions", async () => {
    hostAnswers.set("read_asset", { ok: "data:image/png;base64,AAAA" });
    const { props, calls } = setup({ cover: "assets/c.png", icon: "📄" });
    const { host } = render(<PageHeader {...props} />);
    await settle();
    expect(hostCalls).toEqual([{ name: "read_asset", args: { path: "/ws", rel: "assets/c.png" } }]);
    expect(host.querySelector(".page-header")!.className).toContain("has-cover");
    expect(host.querySelector<HTMLImageElement>(".cover img")!.src).toBe("data:image/png;base64,AAAA");
    expect(host.querySelector(".header-controls")!.textContent).toBe("");
    click(host.querySelector(".cover-change"));
    click(host.querySelector(".cover-remove"));
    expect(calls).toEqual([["onPickCover"], ["onRemoveCover"]]);
  });

  it("an unreadable cover shows no cover area and still offers Add cover", async () => {
    hostAnswers.set("read_asset", { error: "No such file or directory" });
    const { props } = setup({ cover: "assets/gone.png" });
    const { host } = render(<PageHeader {...props} />);
    await settle();
    expect(host.querySelector(".cover")).toBeNull();
    expect(host.querySelector(".page-header")!.className).toContain("has-cover");
    expect(host.querySelector(".add-cover")).not.toBeNull();
  });

  it("drops an answer that arrives after the cover changed", async () => {
    const pending: Record<string, (url: string) => void> = {};
    hostAnswers.set("read_asset", (args) => new Promise((resolve) => (pending[String(args.rel)] = resolve)));
    const { props } = setup({ cover: "assets/old.png" });
    const { host, rerender } = render(<PageHeader {...props} />);
    await settle();
    rerender(<PageHeader {...props} node={{ ...props.node, cover: "assets/new.png" }} />);
    await settle();
    pending["assets/new.png"]("data:image/png;base64,NEW");
    await settle();
    pending["assets/old.png"]("data:image/png;base64,OLD");
    await settle();
    expect(host.querySelector<HTMLImageElement>(".cover img")!.src).toBe("data:image/png;base64,NEW");
  });

  it("removing the cover field hides the image at once", async () => {
    hostAnswers.set("read_asset", { ok: "data:image/png;base64,AAAA" });
    const { props } = setup({ cover: "assets/c.png" });
    const { host, rerender } = render(<PageHeader {...props} />);
    await settle();
    rerender(<PageHeader {...props} node={{ ...props.node, cover: undefined }} />);
    expect(host.querySelector(".cover")).toBeNull();
    expect(host.querySelector(".page-header")!.className).not.toContain("has-cover");
  });
});

describe("a page that can only be read", () => {
  it("shows its icon, tags and cover without a control to change them", async () => {
    hostAnswers.set("read_asset", { ok: "data:image/png;base64,AAAA" });
    const { props, calls } = setup({ icon: "📘", tags: ["a", "b"], cover: "assets/c.png" });
    const { host } = render(<PageHeader {...props} readOnly />);
    await settle();
    expect(host.querySelector<HTMLImageElement>(".cover img")!.src).toBe("data:image/png;base64,AAAA");
    expect(texts(host, ".tag-chip")).toEqual(["#a", "#b"]);
    const icon = host.querySelector(".page-icon")!;
    expect(icon.tagName).toBe("SPAN");
    expect(icon.textContent).toBe("📘");
    expect(host.querySelectorAll("button, input")).toHaveLength(0);
    click(icon);
    expect(host.querySelector(".emoji-pop")).toBeNull();
    expect(calls).toEqual([]);
  });
});
