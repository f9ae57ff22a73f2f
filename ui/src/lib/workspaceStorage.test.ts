import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  baseName,
  forgetWorkspace,
  loadLastWorkspace,
  LINE_NUMBERS_PREFIX,
  loadLineNumbers,
  loadRecentWorkspaces,
  loadWorkspaceState,
  rememberWorkspace,
  RECENTS_KEY,
  saveLineNumbers,
  saveLastWorkspace,
  saveWorkspaceState,
  WS_STATE_PREFIX,
  type RecentWorkspace,
} from "./workspaceStorage";

beforeEach(() => {
  localStorage.clear();
});

// Fills the real storage up to its quota, so the next write of any size fails.
function fillStorage(): void {
  let size = 5_000_000;
  for (let item = 0; size > 0; item++) {
    try {
      localStorage.setItem(`fill${item}`, "x".repeat(size));
    } catch {
      size = Math.floor(size / 2);
    }
  }
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("line numbers of a page", () => {
  const stored: { name: string; text: string | null; expected: string[] }[] = [
    { name: "a missing key", text: null, expected: [] },
    { name: "text that is not JSON", text: "[oops", expected: [] },
    { name: "an object", text: '{"a":1}', expected: [] },
    { name: "a list with other values", text: '["a",2,null,"b"]', expected: ["a", "b"] },
  ];
  for (const c of stored) {
    it(`${c.name} reads as ${JSON.stringify(c.expected)}`, () => {
      if (c.text !== null) localStorage.setItem(LINE_NUMBERS_PREFIX + "p1", c.text);
      expect(loadLineNumbers("p1")).toEqual(c.expected);
    });
  }

  it("are written per page as a JSON list", () => {
    saveLineNumbers("p1", ["x", "y"]);
    expect(localStorage.getItem("lv2:lnums:p1")).toBe('["x","y"]');
    expect(loadLineNumbers("p1")).toEqual(["x", "y"]);
    expect(loadLineNumbers("p2")).toEqual([]);
  });

  it("a full storage loses the write without failing", () => {
    fillStorage();
    expect(() => saveLineNumbers("p1", ["x"])).not.toThrow();
  });
});

describe("view state", () => {
  const stored: { name: string; text: string | null; expected: ReturnType<typeof loadWorkspaceState> }[] = [
    { name: "a missing key", text: null, expected: { selectedId: null, collapsed: [] } },
    { name: "text that is not JSON", text: "{oops", expected: { selectedId: null, collapsed: [] } },
    { name: "JSON null", text: "null", expected: { selectedId: null, collapsed: [] } },
    { name: "an array", text: "[1,2]", expected: { selectedId: null, collapsed: [] } },
    {
      name: "collapsed as an object",
      text: '{"selectedId":"p1","collapsed":{"a":1}}',
      expected: { selectedId: "p1", collapsed: [] },
    },
    {
      name: "a whole state",
      text: '{"selectedId":"p1","collapsed":["f1","f2"]}',
      expected: { selectedId: "p1", collapsed: ["f1", "f2"] },
    },
    { name: "no selected id", text: '{"collapsed":["f1"]}', expected: { selectedId: null, collapsed: ["f1"] } },
  ];

  it.each(stored)("reads $name", ({ text, expected }) => {
    if (text !== null) localStorage.setItem(WS_STATE_PREFIX + "/w", text);
    expect(loadWorkspaceState("/w")).toEqual(expected);
  });

  it("round-trips under the path exactly as given", () => {
    saveWorkspaceState("C:\\Docs\\ws", { selectedId: "p", collapsed: ["f"] });
    expect(localStorage.getItem("lv2:ws:C:\\Docs\\ws")).toBe('{"selectedId":"p","collapsed":["f"]}');
    expect(loadWorkspaceState("C:/Docs/ws")).toEqual({ selectedId: null, collapsed: [] });
    expect(loadWorkspaceState("C:\\Docs\\ws")).toEqual({ selectedId: "p", collapsed: ["f"] });
  });

  it("ignores a write to a full storage", () => {
    fillStorage();
    expect(() => saveWorkspaceState("/w", { selectedId: "p", collapsed: [] })).not.toThrow();
    expect(() => rememberWorkspace("/w")).not.toThrow();
    expect(localStorage.getItem(WS_STATE_PREFIX + "/w")).toBeNull();
  });

  // Reads cannot be refused by jsdom's storage, so this one case stands in for a web view that denies
  // access to local storage altogether.
  it("reads the defaults when the storage refuses reads", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(loadWorkspaceState("/w")).toEqual({ selectedId: null, collapsed: [] });
    expect(loadRecentWorkspaces()).toEqual([]);
  });
});

describe("recent workspaces", () => {
  it("reads an object as an empty list", () => {
    localStorage.setItem(RECENTS_KEY, '{"path":"/a"}');
    expect(loadRecentWorkspaces()).toEqual([]);
  });

  it("drops entries without a text path and sorts newest first, keeping the order of equal times", () => {
    localStorage.setItem(
      RECENTS_KEY,
      JSON.stringify([
        { path: "/old", name: "old", lastOpened: 1 },
        { name: "no path", lastOpened: 9 },
        { path: 5, name: "number path", lastOpened: 9 },
        "text",
        { path: "/x1", name: "x1", lastOpened: 5 },
        { path: "/x2", name: "x2", lastOpened: 5 },
        { path: "/new", name: "new", lastOpened: 7 },
      ]),
    );
    expect(loadRecentWorkspaces().map((e) => e.path)).toEqual(["/new", "/x1", "/x2", "/old"]);
  });

  it("writes a clean list on the next remember", () => {
    localStorage.setItem(RECENTS_KEY, JSON.stringify([{ name: "broken" }, { path: "/a", name: "a", lastOpened: 1 }]));
    vi.useFakeTimers({ now: 1000 });
    rememberWorkspace("/b");
    expect(JSON.parse(localStorage.getItem(RECENTS_KEY) ?? "")).toEqual([
      { path: "/b", name: "b", lastOpened: 1000 },
      { path: "/a", name: "a", lastOpened: 1 },
    ]);
  });

  it("moves a known workspace to the front with a new time and name", () => {
    vi.useFakeTimers({ now: 100 });
    rememberWorkspace("/home/u/a");
    vi.setSystemTime(200);
    rememberWorkspace("/home/u/b");
    vi.setSystemTime(300);
    rememberWorkspace("/home/u/a");
    expect(loadRecentWorkspaces()).toEqual([
      { path: "/home/u/a", name: "a", lastOpened: 300 },
      { path: "/home/u/b", name: "b", lastOpened: 200 },
    ]);
  });

  it("keeps at most 20 entries and lets the oldest fall off", () => {
    vi.useFakeTimers({ now: 0 });
    for (let i = 0; i < 21; i++) {
      vi.setSystemTime(i);
      rememberWorkspace(`/w${i}`);
    }
    const list: RecentWorkspace[] = loadRecentWorkspaces();
    expect(list).toHaveLength(20);
    expect(list[0].path).toBe("/w20");
    expect(list.some((e) => e.path === "/w0")).toBe(false);
  });

  it("keeps two entries for one folder written with different separators", () => {
    rememberWorkspace("C:\\Docs\\ws");
    rememberWorkspace("C:/Docs/ws");
    expect(
      loadRecentWorkspaces()
        .map((e) => e.path)
        .sort(),
    ).toEqual(["C:/Docs/ws", "C:\\Docs\\ws"]);
  });

  it("forgets only the entry and leaves the view state and last workspace alone", () => {
    rememberWorkspace("/a");
    rememberWorkspace("/b");
    saveWorkspaceState("/a", { selectedId: "p", collapsed: [] });
    localStorage.setItem("lv2:workspace", "/a");
    forgetWorkspace("/a");
    expect(loadRecentWorkspaces().map((e) => e.path)).toEqual(["/b"]);
    expect(loadWorkspaceState("/a").selectedId).toBe("p");
    expect(localStorage.getItem("lv2:workspace")).toBe("/a");
  });
});

describe("last workspace", () => {
  it.each([
    { name: "a missing key", text: null, expected: null },
    { name: "an empty text", text: "", expected: null },
    { name: "a path", text: "/home/ada/Notes", expected: "/home/ada/Notes" },
  ])("reads $name", ({ text, expected }) => {
    if (text !== null) localStorage.setItem("lv2:workspace", text);
    expect(loadLastWorkspace()).toBe(expected);
  });

  it("writes the path as plain text and ignores a full storage", () => {
    saveLastWorkspace("C:\\Docs\\ws");
    expect(localStorage.getItem("lv2:workspace")).toBe("C:\\Docs\\ws");
    fillStorage();
    saveLastWorkspace("/other/path/that/does/not/fit");
    expect(loadLastWorkspace()).toBe("C:\\Docs\\ws");
  });
});

describe("baseName", () => {
  const cases: { path: string; expected: string }[] = [
    { path: "/home/u/Notes", expected: "Notes" },
    { path: "/home/u/Notes/", expected: "Notes" },
    { path: "C:\\Users\\u\\Docs\\", expected: "Docs" },
    { path: "C:\\a/b", expected: "b" },
    { path: "/", expected: "/" },
    { path: "\\/\\", expected: "\\/\\" },
    { path: "plain", expected: "plain" },
    { path: "", expected: "" },
  ];
  it.each(cases)("of $path is $expected", ({ path, expected }) => {
    expect(baseName(path)).toBe(expected);
  });
});
