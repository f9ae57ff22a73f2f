import { act } from "react";
import { describe, expect, it } from "vitest";
import type { PageNode, SearchHit, TrashEntry } from "../../lib/records";
import { Sidebar } from "./Sidebar";
import type {
  SidebarBinActions,
  SidebarBoxActions,
  SidebarFindActions,
  SidebarImports,
  SidebarProps,
  SidebarTreeActions,
  SidebarWorkspaceActions,
} from "./sidebarProps";
import "../../../test/hostStandIn";
import { click, contextMenu, key, render, settle, texts, typeInto } from "../../../test/render";

/** The height jsdom, which lays nothing out, reports for the tree's scroll box: 10 rows of 32 px. */
const TREE_VIEW_HEIGHT = 320;

// The tree draws the rows its scroll box has room for, so that box is given a height here.
Object.defineProperty(HTMLElement.prototype, "clientHeight", {
  configurable: true,
  get(this: HTMLElement) {
    return this.classList.contains("tree") ? TREE_VIEW_HEIGHT : 0;
  },
});

function page(id: string, title: string, children: PageNode[] = [], extra: Partial<PageNode> = {}): PageNode {
  return { id, title, kind: "page", children, ...extra };
}

function folder(id: string, title: string, children: PageNode[] = [], extra: Partial<PageNode> = {}): PageNode {
  return { id, title, kind: "folder", children, ...extra };
}

type Call = [string, ...unknown[]];

type ActionGroups = "box" | "workspaceActions" | "treeActions" | "findActions" | "binActions" | "imports";
type FlatProps = Omit<SidebarProps, ActionGroups> &
  SidebarBoxActions &
  SidebarWorkspaceActions &
  SidebarTreeActions &
  SidebarFindActions &
  SidebarBinActions &
  SidebarImports;

function grouped(flat: FlatProps): SidebarProps {
  const { onToggleBox, onWidthChange, onOpenSettings, onWorkspaceContextMenu } = flat;
  const { onOpenWorkspace, onSwitchWorkspace, onForgetWorkspace } = flat;
  const { onSelect, onToggleExpand, onNewPage, onNewFolder, onRename, onDelete, onMove, onContextMenu } = flat;
  const { onQueryChange, onSelectTag, onSelectResult, onRestore, onDeleteForever, onEmptyTrash } = flat;
  const { onImportFile, onImportFolder, onImportMarkdown, onImportDocx, onImportPdf } = flat;
  return {
    ...flat,
    box: { onToggleBox, onWidthChange, onOpenSettings, onWorkspaceContextMenu },
    workspaceActions: { onOpenWorkspace, onSwitchWorkspace, onForgetWorkspace },
    treeActions: { onSelect, onToggleExpand, onNewPage, onNewFolder, onRename, onDelete, onMove, onContextMenu },
    findActions: { onQueryChange, onSelectTag, onSelectResult },
    binActions: { onRestore, onDeleteForever, onEmptyTrash },
    imports: { onImportFile, onImportFolder, onImportMarkdown, onImportDocx, onImportPdf },
  };
}

// Builds the props with every callback recording its name and arguments in calls.
function setup(overrides: Partial<FlatProps> = {}) {
  const calls: Call[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
    };
  const pages = overrides.manifest?.pages ?? [
    folder("f1", "Docs", [page("p2", "Inside")]),
    page("p1", "Plan"),
    page("p3", ""),
  ];
  const flat: FlatProps = {
    workspacePath: "/home/ada/Notes",
    manifest: { version: 1, pages },
    selectedId: null,
    boxCollapsed: false,
    width: 272,
    workspaces: [],
    collapsed: new Set(),
    autoRenameId: null,
    query: "",
    results: [],
    searchNote: null,
    readOnly: false,
    tags: [],
    activeTag: null,
    trash: [],
    onToggleBox: record("onToggleBox"),
    onWidthChange: record("onWidthChange"),
    onSwitchWorkspace: record("onSwitchWorkspace"),
    onForgetWorkspace: record("onForgetWorkspace"),
    onOpenWorkspace: record("onOpenWorkspace"),
    onSelect: (node) => calls.push(["onSelect", node.id]),
    onToggleExpand: record("onToggleExpand"),
    onNewPage: record("onNewPage"),
    onNewFolder: record("onNewFolder"),
    onRename: record("onRename"),
    onDelete: record("onDelete"),
    onMove: record("onMove"),
    onRestore: record("onRestore"),
    onDeleteForever: record("onDeleteForever"),
    onEmptyTrash: record("onEmptyTrash"),
    onQueryChange: record("onQueryChange"),
    onSelectTag: record("onSelectTag"),
    onOpenSettings: record("onOpenSettings"),
    onSelectResult: record("onSelectResult"),
    onContextMenu: (node, x, y) => calls.push(["onContextMenu", node.id, x, y]),
    onWorkspaceContextMenu: record("onWorkspaceContextMenu"),
    onImportFile: record("onImportFile"),
    onImportFolder: record("onImportFolder"),
    onImportMarkdown: record("onImportMarkdown"),
    onImportDocx: (bytes, title, parentId) => {
      calls.push(["onImportDocx", bytes.byteLength, title, parentId]);
    },
    onImportPdf: (bytes, title, parentId) => {
      calls.push(["onImportPdf", bytes.byteLength, title, parentId]);
    },
    ...overrides,
  };
  return { props: grouped(flat), calls };
}

function row(host: HTMLElement, id: string): HTMLElement {
  const element = host.querySelector<HTMLElement>(`.tree .tree-row[data-id="${id}"]`);
  if (element === null) throw new Error(`no tree row ${id}`);
  return element;
}

function byLabel(host: ParentNode, label: string): HTMLElement {
  const element = host.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  if (element === null) throw new Error(`nothing labelled ${label}`);
  return element;
}

function button(host: ParentNode, text: string): HTMLElement {
  const found = Array.from(host.querySelectorAll<HTMLElement>("button")).find((b) => b.textContent === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

interface Transfer {
  types: string[];
  files: File[];
  dropEffect: string;
  effectAllowed: string;
}

function drag(element: Element, type: string, transfer: Transfer, clientY = 0): MouseEvent {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientY });
  Object.defineProperty(event, "dataTransfer", { value: transfer });
  act(() => {
    element.dispatchEvent(event);
  });
  return event;
}

function rowTransfer(): Transfer {
  return { types: [], files: [], dropEffect: "none", effectAllowed: "all" };
}

function fileTransfer(files: File[]): Transfer {
  return { types: ["Files"], files, dropEffect: "none", effectAllowed: "all" };
}

function placeRow(element: HTMLElement, top: number, height: number) {
  element.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: top, width: 200, height });
}

describe("without a workspace", () => {
  it("shows the header only, reading No workspace", () => {
    const { props } = setup({ workspacePath: null, manifest: null });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".workspace-button")!.textContent).toBe("No workspace");
    expect(host.querySelector(".workspace-button")!.getAttribute("title")).toBe("Open or switch workspace");
    expect(host.querySelector("input")).toBeNull();
    expect(host.querySelector(".tree")).toBeNull();
    expect(host.querySelector(".tree-actions")).toBeNull();
    expect(host.querySelector(".resize-handle")).not.toBeNull();
  });

  it("disables the rail's New page button", () => {
    const { props, calls } = setup({ workspacePath: null, manifest: null, boxCollapsed: true });
    const { host } = render(<Sidebar {...props} />);
    expect((byLabel(host, "New page") as HTMLButtonElement).disabled).toBe(true);
    click(byLabel(host, "Expand sidebar"));
    click(byLabel(host, "Settings"));
    expect(calls).toEqual([["onToggleBox"], ["onOpenSettings"]]);
  });
});

describe("header", () => {
  it("names the workspace by the last part of its path and offers the full path as tooltip", () => {
    const { props } = setup({ workspacePath: "C:\\Users\\ada\\Work\\" });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".workspace-button")!.textContent).toBe("Work");
    expect(host.querySelector(".workspace-button")!.getAttribute("title")).toBe("C:\\Users\\ada\\Work\\");
  });

  it("switcher: the open workspace has a check and no remove button; a click on it only closes the list", () => {
    const workspaces = [
      { path: "/home/ada/Notes", name: "Notes", lastOpened: 2 },
      { path: "/home/ada/Old", name: "Old", lastOpened: 1 },
    ];
    const { props, calls } = setup({ workspaces });
    const { host } = render(<Sidebar {...props} />);
    click(host.querySelector(".workspace-button"));
    const rows = host.querySelectorAll(".switcher-row");
    expect(texts(host, ".switcher-name")).toEqual(["Notes", "Old"]);
    expect(rows[0].querySelector(".switcher-forget")).toBeNull();
    expect(rows[1].querySelector(".switcher-forget")).not.toBeNull();
    click(rows[1].querySelector(".switcher-forget"));
    expect(host.querySelector(".switcher")).not.toBeNull();
    click(rows[0]);
    expect(host.querySelector(".switcher")).toBeNull();
    click(host.querySelector(".workspace-button"));
    click(host.querySelectorAll(".switcher-row")[1]);
    expect(host.querySelector(".switcher")).toBeNull();
    expect(calls).toEqual([
      ["onForgetWorkspace", "/home/ada/Old"],
      ["onSwitchWorkspace", "/home/ada/Old"],
    ]);
  });

  it("switcher without recent workspaces and its Open folder entry", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    click(host.querySelector(".workspace-button"));
    expect(host.querySelector(".switcher")!.textContent).toContain("No recent workspaces");
    click(host.querySelector(".switcher-open"));
    expect(host.querySelector(".switcher")).toBeNull();
    expect(calls).toEqual([["onOpenWorkspace"]]);
  });
});

describe("search", () => {
  it("a blank query keeps the tree view while the clear button shows", () => {
    const { props, calls } = setup({ query: "   " });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".tree")).not.toBeNull();
    expect(host.querySelector(".results")).toBeNull();
    click(byLabel(host, "Clear search"));
    expect(calls).toEqual([["onQueryChange", ""]]);
  });

  it("lists the hits with Untitled for an empty title and the snippet only when there is one", () => {
    const results: SearchHit[] = [
      { id: "p1", title: "Plan", snippet: "the [plan] …" },
      { id: "p3", title: "", snippet: "" },
    ];
    const { props, calls } = setup({ query: "plan", results });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".tree")).toBeNull();
    expect(texts(host, ".result-title")).toEqual(["Plan", "Untitled"]);
    expect(texts(host, ".result-snippet")).toEqual(["the [plan] …"]);
    click(host.querySelectorAll(".result-row")[1]);
    expect(calls).toEqual([["onSelectResult", "p3"]]);
  });

  it("shows No matches without hits, and Escape and typing report the query", () => {
    const { props, calls } = setup({ query: "zz" });
    const { host } = render(<Sidebar {...props} />);
    expect(texts(host, ".results .empty-hint")).toEqual(["No matches"]);
    const input = host.querySelector("input")!;
    expect(input.getAttribute("placeholder")).toBe("Search pages…");
    typeInto(input, "zzz");
    key(input, "Escape");
    expect(calls).toEqual([
      ["onQueryChange", "zzz"],
      ["onQueryChange", ""],
    ]);
  });
});

describe("tag view", () => {
  it("lists the tagged nodes in pre-order, folders included, and clears the tag", () => {
    const pages = [
      folder("f1", "Docs", [page("p2", "", [], { tags: ["x"] })], { tags: ["x"] }),
      page("p1", "Plan", [], { tags: ["X"] }),
    ];
    const { props, calls } = setup({ manifest: { version: 1, pages }, activeTag: "x" });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".tag-filter-head")!.textContent).toBe("Tagged #xClear");
    expect(texts(host, ".result-title")).toEqual(["Docs", "Untitled"]);
    click(host.querySelectorAll(".result-row")[1]);
    click(button(host, "Clear"));
    expect(calls).toEqual([
      ["onSelect", "p2"],
      ["onSelectTag", null],
    ]);
  });

  it("says Nothing tagged when no node carries the tag", () => {
    const { props } = setup({ activeTag: "none" });
    const { host } = render(<Sidebar {...props} />);
    expect(texts(host, ".results .empty-hint")).toEqual(["Nothing tagged"]);
  });
});

describe("tree", () => {
  it("draws expanded subtrees indented, collapsed ones not at all", () => {
    const { props } = setup();
    const { host, rerender } = render(<Sidebar {...props} />);
    expect(texts(host, ".tree .tree-title")).toEqual(["Docs", "Inside", "Plan", "Untitled"]);
    expect(row(host, "p2").style.paddingLeft).toBe("20px");
    expect(row(host, "f1").className).toContain("folder");
    expect(row(host, "f1").querySelector(".twisty")!.className).toContain("open");
    expect(row(host, "p1").querySelector(".twisty")!.className).toContain("empty");
    rerender(<Sidebar {...props} collapsed={new Set(["f1"])} selectedId="p1" />);
    expect(texts(host, ".tree .tree-title")).toEqual(["Docs", "Plan", "Untitled"]);
    expect(row(host, "p1").className).toContain("selected");
  });

  it("says how to start when there are no pages", () => {
    const { props } = setup({ manifest: { version: 1, pages: [] } });
    const { host } = render(<Sidebar {...props} />);
    expect(texts(host, ".tree .empty-hint")).toEqual(["No pages yet. Create your first one."]);
  });

  it("reports the twisty, the row and the row actions without the actions reaching the row", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    click(row(host, "f1").querySelector(".twisty"));
    click(row(host, "p1").querySelector(".twisty"));
    click(row(host, "p1"));
    click(byLabel(row(host, "f1"), "Add page inside"));
    click(byLabel(row(host, "f1"), "Add folder inside"));
    click(byLabel(row(host, "p1"), "Move to bin"));
    expect(row(host, "p1").querySelector('[aria-label="Add folder inside"]')).toBeNull();
    expect(calls).toEqual([
      ["onToggleExpand", "f1"],
      ["onSelect", "p1"],
      ["onNewPage", "f1"],
      ["onNewFolder", "f1"],
      ["onDelete", "p1"],
    ]);
  });

  it("top-level buttons create a page and a folder and the Import menu reports its entries", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    click(host.querySelector(".new-page"));
    click(host.querySelector(".new-folder"));
    click(host.querySelector(".import-button"));
    click(host.querySelector(".import-file"));
    expect(host.querySelector(".import-menu")).toBeNull();
    click(host.querySelector(".import-button"));
    click(host.querySelector(".import-folder"));
    expect(calls).toEqual([["onNewPage", null], ["onNewFolder", null], ["onImportFile"], ["onImportFolder"]]);
  });
});

describe("inline rename", () => {
  const cases = [
    {
      what: "Enter commits the trimmed text",
      typed: "  New name ",
      finish: "Enter",
      lang: "en",
      want: [["onRename", "p1", "New name"]],
    },
    {
      what: "Enter with a blank field gives Untitled",
      typed: "  ",
      finish: "Enter",
      lang: "en",
      want: [["onRename", "p1", "Untitled"]],
    },
    {
      what: "Enter with a blank field gives Ohne Titel in German",
      typed: "",
      finish: "Enter",
      lang: "de",
      want: [["onRename", "p1", "Ohne Titel"]],
    },
    { what: "Escape keeps the old title", typed: "Other", finish: "Escape", lang: "en", want: [] },
    {
      what: "leaving the field commits",
      typed: "Left",
      finish: "blur",
      lang: "en",
      want: [["onRename", "p1", "Left"]],
    },
  ] as const;
  for (const c of cases) {
    it(c.what, () => {
      const { props, calls } = setup();
      const { host } = render(<Sidebar {...props} />, c.lang);
      click(row(host, "p1").querySelector(".row-actions button:nth-child(2)"));
      const input = row(host, "p1").querySelector<HTMLInputElement>(".rename-input")!;
      expect(input.value, c.what).toBe("Plan");
      expect(document.activeElement, c.what).toBe(input);
      expect(row(host, "p1").draggable, c.what).toBe(false);
      typeInto(input, c.typed);
      if (c.finish === "blur") act(() => input.blur());
      else key(input, c.finish);
      // Focus leaving the field afterwards must not report a second rename.
      act(() => input.blur());
      expect(calls, c.what).toEqual(c.want);
      expect(row(host, "p1").querySelector(".rename-input"), c.what).toBeNull();
    });
  }

  it("starts when autoRenameId names a node, with the folder placeholder", () => {
    const { props, calls } = setup();
    const { host, rerender } = render(<Sidebar {...props} />);
    rerender(<Sidebar {...props} autoRenameId="f1" />);
    const input = row(host, "f1").querySelector<HTMLInputElement>(".rename-input")!;
    expect(input.value).toBe("Docs");
    expect(input.placeholder).toBe("Folder name");
    key(input, "Enter");
    expect(calls).toEqual([["onRename", "f1", "Docs"]]);
  });
});

describe("a long tree", () => {
  const many = Array.from({ length: 400 }, (_, index) => page(`n${index}`, `Page ${index}`));
  const drawn = (host: HTMLElement) =>
    [...host.querySelectorAll<HTMLElement>(".tree .tree-row")].map((element) => element.dataset.id);

  it("draws only the rows in view and a few beyond, and the others as they scroll into view", () => {
    const { props } = setup({ manifest: { version: 1, pages: many } });
    const { host } = render(<Sidebar {...props} />);
    const first = drawn(host);
    expect(first[0]).toBe("n0");
    expect(first.length).toBeGreaterThanOrEqual(TREE_VIEW_HEIGHT / 32);
    expect(first.length).toBeLessThan(50);
    const tree = host.querySelector<HTMLElement>(".tree")!;
    act(() => {
      tree.scrollTop = 200 * 32;
      tree.dispatchEvent(new Event("scroll"));
    });
    const later = drawn(host);
    expect(later).toContain("n200");
    expect(later).not.toContain("n0");
    expect(later.length).toBeLessThan(50);
  });

  it("brings a row far below into view to rename it", () => {
    const { props, calls } = setup({ manifest: { version: 1, pages: many } });
    const { host, rerender } = render(<Sidebar {...props} />);
    rerender(<Sidebar {...props} autoRenameId="n399" />);
    const tree = host.querySelector<HTMLElement>(".tree")!;
    expect(tree.scrollTop).toBe(400 * 32 - TREE_VIEW_HEIGHT);
    // jsdom moves the box without the scroll event a browser sends.
    act(() => {
      tree.dispatchEvent(new Event("scroll"));
    });
    const input = row(host, "n399").querySelector<HTMLInputElement>(".rename-input")!;
    expect(input.value).toBe("Page 399");
    expect(document.activeElement).toBe(input);
    typeInto(input, "Last");
    key(input, "Enter");
    expect(calls).toEqual([["onRename", "n399", "Last"]]);
  });
});

describe("right-clicks", () => {
  it("a tree row opens the node menu, Shift held or not", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const plain = contextMenu(row(host, "p1"), { clientX: 10, clientY: 20 });
    const shifted = contextMenu(row(host, "f1"), { clientX: 30, clientY: 40, shiftKey: true });
    expect(plain.defaultPrevented && shifted.defaultPrevented).toBe(true);
    expect(calls).toEqual([
      ["onContextMenu", "p1", 10, 20],
      ["onContextMenu", "f1", 30, 40],
    ]);
  });

  it("elsewhere in the panel opens the workspace menu, and with Shift leaves the event alone", () => {
    const trash: TrashEntry[] = [{ node: page("b1", "Gone"), parentId: null, index: 0, deletedAt: 0 }];
    const { props, calls } = setup({ trash, tags: [{ tag: "x", count: 1 }] });
    const { host } = render(<Sidebar {...props} />);
    click(host.querySelector(".bin-head"));
    for (const selector of [".bin-row", ".tag-pill", "input"]) {
      const event = contextMenu(host.querySelector(selector), { clientX: 5, clientY: 6 });
      expect(event.defaultPrevented, selector).toBe(true);
    }
    const shifted = contextMenu(host.querySelector("input"), { shiftKey: true });
    expect(shifted.defaultPrevented).toBe(false);
    expect(calls).toEqual([
      ["onWorkspaceContextMenu", 5, 6],
      ["onWorkspaceContextMenu", 5, 6],
      ["onWorkspaceContextMenu", 5, 6],
    ]);
  });
});

describe("drag and drop", () => {
  it("moves a dragged row to the position under the pointer and marks the target while over it", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const transfer = rowTransfer();
    drag(row(host, "p1"), "dragstart", transfer);
    expect(transfer.effectAllowed).toBe("move");
    expect(row(host, "p1").className).toContain("dragging");
    placeRow(row(host, "f1"), 100, 30);
    const over = drag(row(host, "f1"), "dragover", transfer, 115);
    expect(over.defaultPrevented).toBe(true);
    expect(transfer.dropEffect).toBe("move");
    expect(row(host, "f1").className).toContain("drop-inside");
    drag(row(host, "f1"), "dragover", transfer, 101);
    expect(row(host, "f1").className).toContain("drop-before");
    drag(row(host, "f1"), "drop", transfer, 101);
    expect(calls).toEqual([["onMove", "p1", "f1", "before"]]);
    expect(row(host, "f1").className).not.toContain("drop-");
    expect(row(host, "p1").className).not.toContain("dragging");
  });

  it("never accepts a row over itself", () => {
    const { props } = setup();
    const { host } = render(<Sidebar {...props} />);
    const transfer = rowTransfer();
    drag(row(host, "p1"), "dragstart", transfer);
    const over = drag(row(host, "p1"), "dragover", transfer, 0);
    expect(row(host, "p1").className).not.toContain("drop-");
    // The tree's own area still accepts it, so the drop lands there and changes nothing.
    expect(over.defaultPrevented).toBe(true);
  });

  it("drag end clears the drag", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const transfer = rowTransfer();
    drag(row(host, "p1"), "dragstart", transfer);
    placeRow(row(host, "p3"), 0, 28);
    drag(row(host, "p3"), "dragover", transfer, 27);
    expect(row(host, "p3").className).toContain("drop-after");
    drag(row(host, "p1"), "dragend", transfer);
    expect(row(host, "p3").className).not.toContain("drop-");
    expect(row(host, "p1").className).not.toContain("dragging");
    expect(calls).toEqual([]);
  });

  it("imports files dropped on a row inside that row's node, in drop order, skipping other kinds", async () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const files = [
      new File(["# Hi"], "Notes.MARKDOWN"),
      new File(["plain"], "notes.txt"),
      new File([new Uint8Array(3)], "Letter.docx"),
      new File([new Uint8Array(5)], "scan.pdf"),
    ];
    const transfer = fileTransfer(files);
    placeRow(row(host, "p1"), 0, 28);
    const over = drag(row(host, "p1"), "dragover", transfer, 1);
    expect(over.defaultPrevented).toBe(true);
    expect(transfer.dropEffect).toBe("copy");
    expect(row(host, "p1").className).toContain("drop-inside");
    drag(row(host, "p1"), "drop", transfer, 1);
    await settle();
    expect(calls).toEqual([
      ["onImportMarkdown", "# Hi", "Notes", "p1"],
      ["onImportDocx", 3, "Letter", "p1"],
      ["onImportPdf", 5, "scan", "p1"],
    ]);
  });

  it("hands the next dropped file over only after the previous import finished", async () => {
    const order: string[] = [];
    let finishFirst: () => void = () => {};
    const { props } = setup({
      onImportMarkdown: (_text, title) => {
        order.push(`start ${title}`);
        if (title !== "one") return;
        return new Promise<void>((resolve) => {
          finishFirst = () => {
            order.push("end one");
            resolve();
          };
        });
      },
    });
    const { host } = render(<Sidebar {...props} />);
    drag(host.querySelector(".tree")!, "drop", fileTransfer([new File(["1"], "one.md"), new File(["2"], "two.md")]));
    await settle();
    expect(order).toEqual(["start one"]);
    finishFirst();
    await settle();
    expect(order).toEqual(["start one", "end one", "start two"]);
  });

  it("imports files dropped on the tree's free area at the top level", async () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const tree = host.querySelector(".tree")!;
    const transfer = fileTransfer([new File(["x"], "a.md")]);
    expect(drag(tree, "dragover", transfer).defaultPrevented).toBe(true);
    drag(tree, "drop", transfer);
    await settle();
    expect(calls).toEqual([["onImportMarkdown", "x", "a", null]]);
  });
});

describe("Tags and Bin sections", () => {
  it("shows Tags only with tags, expanded, and reports a pill", () => {
    const { props, calls } = setup({
      tags: [
        { tag: "alpha", count: 2 },
        { tag: "beta", count: 1 },
      ],
    });
    const { host, rerender } = render(<Sidebar {...props} />);
    expect(texts(host, ".tag-pill")).toEqual(["#alpha2", "#beta1"]);
    click(host.querySelectorAll(".tag-pill")[1]);
    click(host.querySelector(".tags-head"));
    expect(host.querySelector(".tags-list")).toBeNull();
    expect(calls).toEqual([["onSelectTag", "beta"]]);
    rerender(<Sidebar {...props} tags={[]} />);
    expect(host.querySelector(".tags-section")).toBeNull();
  });

  it("starts collapsed, offers Empty only while expanded, and empties after confirming", () => {
    const trash: TrashEntry[] = [
      {
        node: folder(
          "b1",
          "Old",
          Array.from({ length: 10 }, (_, i) => page(`c${i}`, "x")),
        ),
        parentId: null,
        index: 0,
        deletedAt: 0,
      },
    ];
    const { props, calls } = setup({ trash });
    const { host } = render(<Sidebar {...props} />);
    expect(host.querySelector(".bin-head .tag-count")!.textContent).toBe("1");
    expect(host.querySelector(".bin-list")).toBeNull();
    expect(host.querySelector(".bin-empty")).toBeNull();
    click(host.querySelector(".bin-head"));
    expect(host.querySelector(".bin-empty")!.getAttribute("title")).toBe("Permanently delete everything in the bin");
    click(host.querySelector(".bin-empty"));
    expect(document.querySelector(".confirm-dialog")!.textContent).toContain(
      "Permanently delete 1 item from the bin?\nThis cannot be undone.",
    );
    click(document.querySelector(".confirm-cancel"));
    expect(document.querySelector(".confirm-dialog")).toBeNull();
    expect(calls).toEqual([]);
    click(host.querySelector(".bin-empty"));
    click(document.querySelector(".confirm-ok"));
    expect(calls).toEqual([["onEmptyTrash"]]);
    expect(document.querySelector(".confirm-dialog")).toBeNull();
  });

  it("keeps the sections' state while the sidebar lives, across views, the rail and an empty bin", () => {
    const entry: TrashEntry = { node: page("b1", "Old"), parentId: null, index: 0, deletedAt: 0 };
    const { props } = setup({ trash: [entry], tags: [{ tag: "x", count: 1 }] });
    const { host, rerender } = render(<Sidebar {...props} />);
    click(host.querySelector(".bin-head"));
    click(host.querySelector(".tags-head"));
    const shown = () => [host.querySelector(".bin-list") !== null, host.querySelector(".tags-list") !== null];
    rerender(<Sidebar {...props} query="x" />);
    rerender(<Sidebar {...props} trash={[]} />);
    rerender(<Sidebar {...props} boxCollapsed />);
    rerender(<Sidebar {...props} />);
    expect(shown()).toEqual([true, false]);
  });

  it("restores a bin row and deletes one forever after confirming, naming it", () => {
    const trash: TrashEntry[] = [
      { node: folder("b1", "Old", [page("c1", "x")]), parentId: null, index: 0, deletedAt: Date.UTC(2026, 0, 2) },
      { node: page("b2", ""), parentId: "f1", index: 1, deletedAt: 0 },
    ];
    const { props, calls } = setup({ trash });
    const { host } = render(<Sidebar {...props} />);
    click(host.querySelector(".bin-head"));
    const rows = host.querySelectorAll(".bin-row");
    expect(texts(host, ".bin-row .tree-title")).toEqual(["Old", "Untitled"]);
    expect(rows[0].getAttribute("title")).toBe(`Deleted ${new Date(Date.UTC(2026, 0, 2)).toLocaleString()}`);
    click(byLabel(rows[1], "Restore"));
    click(byLabel(rows[0], "Delete forever"));
    expect(document.querySelector(".confirm-dialog")!.textContent).toContain(
      'Permanently delete "Old" and everything inside it?\nThis cannot be undone.',
    );
    click(document.querySelector(".confirm-ok"));
    click(byLabel(rows[1], "Delete forever"));
    expect(document.querySelector(".confirm-dialog")!.textContent).toContain(
      'Permanently delete "Untitled"?\nThis cannot be undone.',
    );
    key(document.body, "Escape");
    expect(calls).toEqual([
      ["onRestore", "b2"],
      ["onDeleteForever", "b1"],
    ]);
  });
});

describe("resize", () => {
  it("reports the clamped width on every pointer move until release", () => {
    const { props, calls } = setup();
    const { host } = render(<Sidebar {...props} />);
    const handle = host.querySelector(".resize-handle")!;
    expect(handle.getAttribute("title")).toBe("Drag to resize");
    act(() => {
      handle.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, cancelable: true, clientX: 300 }));
    });
    for (const x of [340, 100, 900]) {
      act(() => {
        window.dispatchEvent(new MouseEvent("pointermove", { clientX: x }));
      });
    }
    act(() => {
      window.dispatchEvent(new MouseEvent("pointerup", {}));
      window.dispatchEvent(new MouseEvent("pointermove", { clientX: 320 }));
    });
    expect(calls).toEqual([
      ["onWidthChange", 312],
      ["onWidthChange", 232],
      ["onWidthChange", 480],
    ]);
  });
});

describe("actions the frame does not provide", () => {
  it("disables their buttons and skips dropped files of their kind", async () => {
    const { props, calls } = setup({
      onOpenSettings: undefined,
      onImportFile: undefined,
      onImportFolder: undefined,
      onImportPdf: undefined,
    });
    const { host } = render(<Sidebar {...props} />);
    expect((byLabel(host, "Settings") as HTMLButtonElement).disabled).toBe(true);
    expect((host.querySelector(".import-button") as HTMLButtonElement).disabled).toBe(true);
    drag(host.querySelector(".tree")!, "drop", fileTransfer([new File(["p"], "a.pdf"), new File(["m"], "b.md")]));
    await settle();
    expect(calls).toEqual([["onImportMarkdown", "m", "b", null]]);
  });
});

describe("German", () => {
  it("shows the sidebar's texts in German", () => {
    const trash: TrashEntry[] = [{ node: page("b1", "Alt"), parentId: null, index: 0, deletedAt: 0 }];
    const { props } = setup({ trash, tags: [{ tag: "x", count: 1 }] });
    const { host } = render(<Sidebar {...props} />, "de");
    expect(host.querySelector("input")!.placeholder).toBe("Seiten durchsuchen…");
    expect(texts(host, ".tree-actions button")).toEqual(["Seite", "Ordner", "Import"]);
    expect(texts(host, ".tags-head")).toEqual(["Tags", "Papierkorb1"]);
    expect(texts(host, ".tree .tree-title")).toContain("Ohne Titel");
  });
});

describe("a workspace that can only be read", () => {
  it("offers no new page or folder, no row actions, no row moves and no bin actions", () => {
    const entry: TrashEntry = { node: page("b1", "Old"), parentId: null, index: 0, deletedAt: 0 };
    const { props, calls } = setup({ readOnly: true, trash: [entry] });
    const { host, rerender } = render(<Sidebar {...props} />);
    for (const css of [".new-page", ".new-folder"]) {
      expect(host.querySelector<HTMLButtonElement>(`.tree-actions ${css}`)!.disabled, css).toBe(true);
    }
    for (const id of ["f1", "p1", "p3"]) {
      expect(row(host, id).draggable, id).toBe(false);
      expect(row(host, id).querySelector(".row-actions"), id).toBeNull();
    }
    click(host.querySelector(".bin-head"));
    expect(host.querySelector(`.bin-row[data-id="b1"]`)!.textContent).toBe("Old");
    expect(host.querySelectorAll(".bin-section button")).toHaveLength(1);
    rerender(<Sidebar {...props} boxCollapsed />);
    expect((byLabel(host, "New page") as HTMLButtonElement).disabled).toBe(true);
    expect(calls).toEqual([]);
  });
});
