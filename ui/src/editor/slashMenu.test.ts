import { afterEach, describe, expect, it } from "vitest";
import { translate, type TextKey } from "../i18n";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { editorSlashItems, placeByGroup } from "./slashMenu";
import type { QuorvelEditor } from "./schema";

afterEach(unmountEditors);

const t = (key: TextKey) => translate("en", key);
const nextFrame = () => new Promise((done) => requestAnimationFrame(() => done(undefined)));

describe("placeByGroup", () => {
  const item = (title: string, group?: string) => ({ title, group });
  const cases: {
    name: string;
    items: ReturnType<typeof item>[];
    extras: ReturnType<typeof item>[];
    expected: string[];
  }[] = [
    {
      name: "after the last item of the group",
      items: [item("a", "A"), item("b", "B"), item("c", "A"), item("d", "C")],
      extras: [item("x", "A")],
      expected: ["a", "b", "c", "x", "d"],
    },
    {
      name: "at the end without a group of its own",
      items: [item("a", "A")],
      extras: [item("x", "V"), item("y", "V")],
      expected: ["a", "x", "y"],
    },
    {
      name: "an earlier extra counts for a later one",
      items: [item("a", "A"), item("b", "B")],
      extras: [item("x", "A"), item("y", "A")],
      expected: ["a", "x", "y", "b"],
    },
    { name: "an empty list", items: [], extras: [item("x", "A")], expected: ["x"] },
  ];
  for (const c of cases) {
    it(c.name, () => expect(placeByGroup(c.items, c.extras).map((entry) => entry.title)).toEqual(c.expected));
  }
});

describe("editorSlashItems", () => {
  it("reads, by group, the package's items with Hint after Divider and Chart and Diagram last", () => {
    const editor = mountEditor();
    const groups: [string, string[]][] = [];
    for (const entry of editorSlashItems(editor, t, "")) {
      const last = groups.at(-1);
      if (last !== undefined && last[0] === entry.group) last[1].push(entry.title);
      else groups.push([entry.group ?? "", [entry.title]]);
    }
    expect(groups).toEqual([
      ["Headings", ["Heading 1", "Heading 2", "Heading 3"]],
      [
        "Basic blocks",
        [
          "Quote",
          "Toggle List",
          "Numbered List",
          "Bullet List",
          "Check List",
          "Paragraph",
          "Code Block",
          "Divider",
          "Hint",
        ],
      ],
      ["Advanced", ["Table"]],
      ["Media", ["Image", "Video", "Audio", "File"]],
      [
        "Subheadings",
        ["Toggle Heading 1", "Toggle Heading 2", "Toggle Heading 3", "Heading 4", "Heading 5", "Heading 6"],
      ],
      ["Others", ["Emoji"]],
      ["Visuals", ["Chart", "Diagram"]],
    ]);
  });

  const filters: { query: string; includes: string[]; only?: boolean }[] = [
    { query: "karte", includes: ["Hint"], only: true },
    { query: "grafik", includes: ["Chart"], only: true },
    { query: "line", includes: ["Chart"] },
    { query: "MERMAID", includes: ["Diagram"], only: true },
  ];
  for (const f of filters) {
    it(`"${f.query}" offers ${f.includes.join(", ")}`, () => {
      const titles = editorSlashItems(mountEditor(), t, f.query).map((entry) => entry.title);
      if (f.only) expect(titles).toEqual(f.includes);
      else expect(titles).toEqual(expect.arrayContaining(f.includes));
      if (!f.only) expect(titles.length).toBeGreaterThan(f.includes.length);
    });
  }

  function choose(editor: QuorvelEditor, title: string) {
    const entry = editorSlashItems(editor, t, "").find((candidate) => candidate.title === title);
    entry!.onItemClick();
  }

  it("turns an empty paragraph into the hint and puts the cursor in it", async () => {
    const editor = mountEditor([
      { id: "a", type: "paragraph", content: "Before" },
      { id: "b", type: "paragraph" },
    ]);
    editor.setTextCursorPosition("b", "start");
    choose(editor, "Hint");
    expect(editor.document.map((block) => block.type).slice(0, 2)).toEqual(["paragraph", "hint"]);
    expect(editor.document[1].id).toBe("b");
    expect(editor.document[1].props).toEqual({ style: "info" });
    await nextFrame();
    expect(editor.getTextCursorPosition().block.id).toBe("b");
  });

  it("inserts the hint after a paragraph with text", () => {
    const editor = mountEditor([{ id: "a", type: "paragraph", content: "Text" }]);
    editor.setTextCursorPosition("a", "end");
    choose(editor, "Hint");
    expect(editor.document.map((block) => block.type).slice(0, 2)).toEqual(["paragraph", "hint"]);
  });

  it("makes a chart and a diagram with their defaults", () => {
    const editor = mountEditor([{ id: "a", type: "paragraph" }]);
    editor.setTextCursorPosition("a", "start");
    choose(editor, "Diagram");
    const diagram = editor.document[0];
    expect(diagram.type).toBe("diagram");
    expect((diagram.props as { source: string }).source).toMatch(/^flowchart LR/);
    editor.setTextCursorPosition(editor.document.at(-1)!, "start");
    choose(editor, "Chart");
    const chart = editor.document.find((block) => block.type === "chart");
    expect(JSON.parse((chart!.props as { spec: string }).spec).data.columns).toBeInstanceOf(Array);
  });
});
