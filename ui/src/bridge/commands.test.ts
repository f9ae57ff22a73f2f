import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as commands from "./commands";
import { getAppVersion, openDialog, saveDialog, startDragging, toggleMaximize } from "./host";
import type { Manifest } from "../lib/records";

interface SentCall {
  url: string;
  method: string;
  contentType: string | null;
  body: string;
}

let sent: SentCall[] = [];
let answer: () => Response = () => json(null);

function json(value: unknown, status = 200): Response {
  return new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
}

beforeEach(() => {
  sent = [];
  answer = () => json(null);
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    sent.push({
      url,
      method: init.method ?? "GET",
      contentType: new Headers(init.headers).get("Content-Type"),
      body: String(init.body),
    });
    return answer();
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const manifest: Manifest = { version: 1, pages: [{ id: "a", title: "A", kind: "page", children: [] }] };

// Each client function with the command name and the exact body text the core must receive: the
// body text fixes the argument keys and their order.
const wireCases: { name: string; call: () => Promise<unknown>; command: string; body: string }[] = [
  { name: "openWorkspace", call: () => commands.openWorkspace("/w"), command: "open_workspace", body: '{"path":"/w"}' },
  {
    name: "saveManifest",
    call: () => commands.saveManifest("/w", manifest),
    command: "save_manifest",
    body: '{"path":"/w","manifest":{"version":1,"pages":[{"id":"a","title":"A","kind":"page","children":[]}]}}',
  },
  {
    name: "readPage",
    call: () => commands.readPage("/w", "p1"),
    command: "read_page",
    body: '{"path":"/w","id":"p1"}',
  },
  {
    name: "savePage",
    call: () => commands.savePage("/w", "p1", { links: ["p2", "p3"], text: "body", title: "T", content: "[]" }),
    command: "save_page",
    body: '{"path":"/w","id":"p1","content":"[]","title":"T","text":"body","links":["p2","p3"]}',
  },
  {
    name: "deletePage",
    call: () => commands.deletePage("/w", "p1"),
    command: "delete_page",
    body: '{"path":"/w","id":"p1"}',
  },
  {
    name: "searchPages",
    call: () => commands.searchPages("/w", "foo bar"),
    command: "search_pages",
    body: '{"path":"/w","query":"foo bar"}',
  },
  {
    name: "fetchBacklinks",
    call: () => commands.fetchBacklinks("/w", "p1"),
    command: "backlinks",
    body: '{"path":"/w","id":"p1"}',
  },
  {
    name: "indexState",
    call: () => commands.indexState("/w"),
    command: "index_state",
    body: '{"path":"/w"}',
  },
  {
    name: "rebuildIndex",
    call: () => commands.rebuildIndex("/w", [{ id: "p1", title: "T", text: "words\n", links: ["p2"] }]),
    command: "rebuild_index",
    body: '{"path":"/w","pages":[{"id":"p1","title":"T","text":"words\\n","links":["p2"]}]}',
  },
  {
    name: "importCover",
    call: () => commands.importCover("/w", "assets/c.png", "/home/u/c.png"),
    command: "import_cover",
    body: '{"path":"/w","dest":"assets/c.png","src":"/home/u/c.png"}',
  },
  {
    name: "readAsset",
    call: () => commands.readAsset("/w", "assets/c.png"),
    command: "read_asset",
    body: '{"path":"/w","rel":"assets/c.png"}',
  },
  {
    name: "exportWorkspace",
    call: () => commands.exportWorkspace("/w", "/tmp/w.zip"),
    command: "export_workspace",
    body: '{"path":"/w","dest":"/tmp/w.zip"}',
  },
  {
    name: "importWorkspace",
    call: () => commands.importWorkspace("/tmp/w.zip", "/home/u"),
    command: "import_workspace",
    body: '{"zipPath":"/tmp/w.zip","parent":"/home/u"}',
  },
  {
    name: "readTextFile",
    call: () => commands.readTextFile("/a.md"),
    command: "read_text_file",
    body: '{"path":"/a.md"}',
  },
  {
    name: "writeTextFile",
    call: () => commands.writeTextFile("/a.md", "# A"),
    command: "write_text_file",
    body: '{"dest":"/a.md","content":"# A"}',
  },
  {
    name: "exportTree",
    call: () => commands.exportTree("/out", [{ rel_path: "A/index.md", content: "x" }]),
    command: "export_tree",
    body: '{"dir":"/out","files":[{"rel_path":"A/index.md","content":"x"}]}',
  },
  { name: "readMdTree", call: () => commands.readMdTree("/in"), command: "read_md_tree", body: '{"dir":"/in"}' },
  { name: "cloudLogin", call: () => commands.cloudLogin(), command: "cloud_login", body: "{}" },
  { name: "cloudLogout", call: () => commands.cloudLogout(), command: "cloud_logout", body: "{}" },
  { name: "cloudAccount", call: () => commands.cloudAccount(), command: "cloud_account", body: "{}" },
  { name: "cloudListBackups", call: () => commands.cloudListBackups(), command: "cloud_list_backups", body: "{}" },
  { name: "cloudBackup", call: () => commands.cloudBackup("/w"), command: "cloud_backup", body: '{"path":"/w"}' },
  {
    name: "cloudRestore",
    call: () => commands.cloudRestore("b-1.zip", "/home/u"),
    command: "cloud_restore",
    body: '{"blobName":"b-1.zip","parent":"/home/u"}',
  },
  {
    name: "cloudDeleteBackup",
    call: () => commands.cloudDeleteBackup("b-1.zip"),
    command: "cloud_delete_backup",
    body: '{"blobName":"b-1.zip"}',
  },
  {
    name: "openDialog",
    call: () => openDialog({ directory: true, multiple: false, title: "Choose a workspace folder" }),
    command: "host/dialog_open",
    body: '{"options":{"directory":true,"multiple":false,"title":"Choose a workspace folder"}}',
  },
  {
    name: "saveDialog",
    call: () => saveDialog({ defaultPath: "A.md", filters: [{ name: "Markdown", extensions: ["md"] }] }),
    command: "host/dialog_save",
    body: '{"options":{"defaultPath":"A.md","filters":[{"name":"Markdown","extensions":["md"]}]}}',
  },
  { name: "startDragging", call: () => startDragging(), command: "host/start_dragging", body: "{}" },
  { name: "toggleMaximize", call: () => toggleMaximize(), command: "host/toggle_maximize", body: "{}" },
];

describe("wire format", () => {
  it.each(wireCases)("$name posts $command with its keys in order", async ({ call, command, body }) => {
    answer = () => json(null);
    await call();
    expect(sent).toEqual([
      { url: `ipc://localhost/${command}`, method: "POST", contentType: "application/json", body },
    ]);
  });

  it("checks every client function of the module", () => {
    // read_binary_file is checked on its own below because its reply is not JSON.
    const checked = [...wireCases.map((c) => c.name), "readBinaryFile"];
    expect(Object.keys(commands).sort()).toEqual(checked.filter((n) => n in commands).sort());
  });
});

describe("replies", () => {
  it("fulfils with the decoded JSON value", async () => {
    answer = () => json(manifest);
    await expect(commands.openWorkspace("/w")).resolves.toEqual(manifest);
    answer = () => json("");
    await expect(commands.readPage("/w", "p1")).resolves.toBe("");
    answer = () => json(null);
    await expect(commands.cloudAccount()).resolves.toBeNull();
  });

  it("fulfils read_binary_file with the raw bytes", async () => {
    const bytes = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x00, 0xff]);
    answer = () => new Response(bytes, { status: 200, headers: { "Content-Type": "application/octet-stream" } });
    const reply = await commands.readBinaryFile("/a.pdf");
    expect(reply).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(reply)]).toEqual([...bytes]);
    expect(sent[0].url).toBe("ipc://localhost/read_binary_file");
    expect(sent[0].body).toBe('{"path":"/a.pdf"}');
  });

  it("fulfils read_binary_file of an empty file with zero bytes", async () => {
    answer = () =>
      new Response(new Uint8Array(0), { status: 200, headers: { "Content-Type": "application/octet-stream" } });
    expect((await commands.readBinaryFile("/empty")).byteLength).toBe(0);
  });

  it("rejects read_binary_file answered with JSON", async () => {
    answer = () => json("not bytes");
    await expect(commands.readBinaryFile("/a.pdf")).rejects.toBe("the host answered read_binary_file without bytes");
  });

  const failures: { name: string; response: () => Response; text: string }[] = [
    { name: "the core's error text", response: () => json("invalid page id", 400), text: "invalid page id" },
    {
      name: "an argument error with backticks",
      response: () =>
        json("invalid args `path` for command `open_workspace`: command open_workspace missing required key path", 400),
      text: "invalid args `path` for command `open_workspace`: command open_workspace missing required key path",
    },
    { name: "an unknown command", response: () => json("Command nope not found", 400), text: "Command nope not found" },
    { name: "a text with a U+2014 dash and a quote", response: () => json('a — "b"', 400), text: 'a — "b"' },
    {
      name: "a body that is not JSON",
      response: () => new Response("Forbidden", { status: 403 }),
      text: "Forbidden",
    },
    {
      name: "an empty body",
      response: () => new Response("", { status: 403 }),
      text: "request failed with status 403",
    },
  ];

  it.each(failures)("rejects with $name unchanged", async ({ response, text }) => {
    answer = response;
    await expect(commands.readPage("/w", "p1")).rejects.toBe(text);
  });

  it("rejects with the message text when the request itself fails", async () => {
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Load failed");
    });
    await expect(commands.cloudAccount()).rejects.toBe("Load failed");
  });

  it("lets several calls be outstanding and settles each with its own reply", async () => {
    const pending: ((r: Response) => void)[] = [];
    vi.stubGlobal("fetch", () => new Promise<Response>((resolve) => pending.push(resolve)));
    const first = commands.readPage("/w", "a");
    const second = commands.readPage("/w", "b");
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1](json("second"));
    pending[0](json("first"));
    await expect(first).resolves.toBe("first");
    await expect(second).resolves.toBe("second");
  });
});

describe("host calls", () => {
  const dialogAnswers: { name: string; reply: unknown; expected: unknown }[] = [
    { name: "a chosen path", reply: "/home/u/ws", expected: "/home/u/ws" },
    { name: "a cancel", reply: null, expected: null },
    { name: "a list of paths", reply: ["/a", "/b"], expected: ["/a", "/b"] },
    { name: "a value of another shape", reply: { path: "/a" }, expected: null },
  ];

  it.each(dialogAnswers)("open dialog passes on $name", async ({ reply, expected }) => {
    answer = () => json(reply);
    await expect(openDialog({ title: "t" })).resolves.toEqual(expected);
  });

  it("asks the host for the application version", async () => {
    answer = () => json("0.14.2");
    await expect(getAppVersion()).resolves.toBe("0.14.2");
    expect(sent[0]).toEqual({
      url: "ipc://localhost/host/app_version",
      method: "POST",
      contentType: "application/json",
      body: "{}",
    });
  });
});
