import { act } from "react";
import { describe, expect, it } from "vitest";
import { TopBar, type TopBarProps } from "./TopBar";
import { hostAnswers, hostCalls } from "../../../test/hostStandIn";
import { click, render, settle, texts } from "../../../test/render";

type Call = [string, ...unknown[]];

function setup(overrides: Partial<TopBarProps> = {}) {
  const calls: Call[] = [];
  const record = (name: string) => () => {
    calls.push([name]);
  };
  const props: TopBarProps = {
    workspaceOpen: true,
    workspaceName: "Notes",
    pageCount: 12,
    sidebarCollapsed: false,
    zoom: 100,
    theme: "auto",
    effectiveTheme: "light",
    onOpenWorkspace: record("onOpenWorkspace"),
    onImportWorkspace: record("onImportWorkspace"),
    onExportWorkspace: record("onExportWorkspace"),
    onImportFile: record("onImportFile"),
    onOpenCloudBackups: record("onOpenCloudBackups"),
    onOpenSettings: record("onOpenSettings"),
    onToggleSidebar: record("onToggleSidebar"),
    onZoom: (zoom) => calls.push(["onZoom", zoom]),
    onTheme: (theme) => calls.push(["onTheme", theme]),
    ...overrides,
  };
  return { props, calls };
}

function menuButton(host: HTMLElement, name: "file" | "view"): HTMLElement {
  return host.querySelector<HTMLElement>(`.tb-ctl[data-menu="${name}"]`)!;
}

function entry(host: HTMLElement, text: string): HTMLButtonElement {
  const found = Array.from(host.querySelectorAll<HTMLButtonElement>(".tb-menu-item")).find((item) =>
    item.textContent!.startsWith(text),
  );
  if (found === undefined) throw new Error(`no entry ${text}`);
  return found;
}

describe("version card", () => {
  const cases = [
    { what: "a workspace with pages", name: "Notes", count: 12, want: "v0.14.2 · Notes · 12 pages" },
    { what: "one page", name: "Notes", count: 1, want: "v0.14.2 · Notes · 1 page" },
    { what: "no pages", name: "Notes", count: 0, want: "v0.14.2 · Notes · 0 pages" },
    { what: "no workspace", name: null, count: 0, want: "v0.14.2 · No workspace" },
  ];
  for (const c of cases) {
    it(c.what, async () => {
      hostAnswers.set("host/app_version", { ok: "0.14.2" });
      const { props } = setup({ workspaceName: c.name, workspaceOpen: c.name !== null, pageCount: c.count });
      const { host } = render(<TopBar {...props} />);
      await settle();
      expect(host.querySelector(".version-card")!.textContent, c.what).toBe(c.want);
    });
  }

  it("stays hidden when the version query fails", async () => {
    hostAnswers.set("host/app_version", { error: "no host" });
    const { props } = setup();
    const { host } = render(<TopBar {...props} />);
    await settle();
    expect(host.querySelector(".version-card")).toBeNull();
  });
});

describe("menus", () => {
  it("without a workspace, export and import file are disabled and the rest is not", () => {
    const { props } = setup({ workspaceOpen: false, workspaceName: null });
    const { host } = render(<TopBar {...props} />);
    click(menuButton(host, "file"));
    const disabled = Array.from(host.querySelectorAll<HTMLButtonElement>(".tb-menu-item"), (item) => [
      item.textContent,
      item.disabled,
    ]);
    expect(disabled).toEqual([
      ["Open workspace folder…", false],
      ["Import workspace (.zip)…", false],
      ["Export workspace (.zip)…", true],
      ["Cloud backups…", false],
      ["Import file (.md, .docx, .pdf)…", true],
      ["Settings…", false],
    ]);
  });

  it("an entry whose action the frame does not provide is disabled", () => {
    const { props } = setup({
      onImportWorkspace: undefined,
      onExportWorkspace: undefined,
      onImportFile: undefined,
      onOpenCloudBackups: undefined,
      onOpenSettings: undefined,
    });
    const { host } = render(<TopBar {...props} />);
    click(menuButton(host, "file"));
    const enabled = Array.from(host.querySelectorAll<HTMLButtonElement>(".tb-menu-item"), (item) => !item.disabled);
    expect(enabled).toEqual([true, false, false, false, false, false]);
  });

  it("each File entry closes the menu and then calls its action", () => {
    const { props, calls } = setup();
    const { host } = render(<TopBar {...props} />);
    const entries = [
      "Open workspace folder…",
      "Import workspace (.zip)…",
      "Export workspace (.zip)…",
      "Cloud backups…",
      "Import file (.md, .docx, .pdf)…",
      "Settings…",
    ];
    for (const text of entries) {
      click(menuButton(host, "file"));
      click(entry(host, text));
      expect(host.querySelector(".tb-menu"), text).toBeNull();
    }
    expect(calls).toEqual([
      ["onOpenWorkspace"],
      ["onImportWorkspace"],
      ["onExportWorkspace"],
      ["onOpenCloudBackups"],
      ["onImportFile"],
      ["onOpenSettings"],
    ]);
  });

  it("moving onto the other button with a menu open switches menus; the layer closes without effect", () => {
    const { props, calls } = setup();
    const { host } = render(<TopBar {...props} />);
    act(() => {
      menuButton(host, "view").dispatchEvent(new MouseEvent("pointerover", { bubbles: true }));
    });
    expect(host.querySelector(".tb-menu")).toBeNull();
    click(menuButton(host, "file"));
    expect(menuButton(host, "file").className).toContain("active");
    act(() => {
      menuButton(host, "view").dispatchEvent(new MouseEvent("pointerover", { bubbles: true }));
    });
    expect(menuButton(host, "view").className).toContain("active");
    expect(menuButton(host, "file").className).not.toContain("active");
    expect(host.querySelector(".tb-menu")!.textContent).toContain("Zoom");
    click(host.querySelector(".menu-layer"));
    expect(host.querySelector(".tb-menu")).toBeNull();
    click(menuButton(host, "view"));
    click(menuButton(host, "view"));
    expect(host.querySelector(".tb-menu")).toBeNull();
    expect(calls).toEqual([]);
  });

  const zoomCases = [
    { zoom: 160, button: ".zoom-in", want: 160 },
    { zoom: 80, button: ".zoom-out", want: 80 },
    { zoom: 85, button: ".zoom-in", want: 95 },
    { zoom: 100, button: ".zoom-out", want: 90 },
  ];
  for (const c of zoomCases) {
    it(`zoom ${c.zoom} ${c.button} gives ${c.want} and keeps the menu open`, () => {
      const { props, calls } = setup({ zoom: c.zoom });
      const { host } = render(<TopBar {...props} />);
      click(menuButton(host, "view"));
      expect(host.querySelector(".zoom-value")!.textContent).toBe(`${c.zoom}%`);
      click(host.querySelector(c.button));
      expect(host.querySelector(".tb-menu")).not.toBeNull();
      expect(calls).toEqual([["onZoom", c.want]]);
    });
  }

  it("the View menu names the sidebar action by its state and ticks the current theme", () => {
    const { props, calls } = setup({ sidebarCollapsed: true, theme: "light" });
    const { host } = render(<TopBar {...props} />);
    click(menuButton(host, "view"));
    expect(texts(host, ".tb-menu-item")).toEqual(["Expand sidebar", "Theme: Auto", "Theme: Light✓", "Theme: Dark"]);
    click(entry(host, "Expand sidebar"));
    click(menuButton(host, "view"));
    click(entry(host, "Theme: Dark"));
    expect(calls).toEqual([["onToggleSidebar"], ["onTheme", "dark"]]);
  });
});

describe("theme toggle", () => {
  it("on a dark system with theme auto shows the moon and sets light", () => {
    const { props, calls } = setup({ theme: "auto", effectiveTheme: "dark" });
    const { host } = render(<TopBar {...props} />);
    const toggle = host.querySelector(".theme-toggle")!;
    expect(toggle.getAttribute("aria-label")).toBe("Toggle between light and dark theme");
    expect(toggle.getAttribute("title")).toBe("Light / Dark");
    expect(toggle.querySelector(".lucide-moon")).not.toBeNull();
    click(toggle);
    expect(calls).toEqual([["onTheme", "light"]]);
  });
});

describe("drag region", () => {
  it("a press on the bar's own surface moves the window and a double-click maximises; its items do not", async () => {
    hostAnswers.set("host/start_dragging", { ok: null });
    hostAnswers.set("host/toggle_maximize", { ok: null });
    const { props } = setup();
    const { host } = render(<TopBar {...props} />);
    await settle();
    hostCalls.length = 0;
    const bar = host.querySelector(".top-bar")!;
    const press = (target: Element, init: MouseEventInit) =>
      act(() => {
        target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init }));
      });
    press(host.querySelector(".tb-logo")!, { button: 0, detail: 1 });
    press(menuButton(host, "file"), { button: 0, detail: 1 });
    press(bar, { button: 2, detail: 1 });
    press(bar, { button: 0, detail: 1 });
    act(() => {
      host.querySelector(".theme-toggle")!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
      bar.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    await settle();
    expect(hostCalls.map((call) => call.name)).toEqual(["host/start_dragging", "host/toggle_maximize"]);
  });
});

describe("German", () => {
  it("shows the bar's texts in German", async () => {
    hostAnswers.set("host/app_version", { ok: "0.14.2" });
    const { props } = setup({ pageCount: 1 });
    const { host } = render(<TopBar {...props} />, "de");
    await settle();
    expect(texts(host, ".tb-ctl[data-menu]")).toEqual(["Datei", "Ansicht"]);
    expect(host.querySelector(".version-card")!.textContent).toBe("v0.14.2 · Notes · 1 Seite");
  });
});
