import "../../test/editorEnvironment";
import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, unmountEditors } from "../../test/mountedEditor";
import { dropHeldKeys, holdKeys, typeHeldKeys } from "./heldKeys";

afterEach(() => {
  dropHeldKeys();
  unmountEditors();
});

// A key typed where the focus is, as the browser delivers it; true when something took it from its target.
function typeAt(target: HTMLElement, key: string): boolean {
  const down = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  target.dispatchEvent(down);
  target.dispatchEvent(new KeyboardEvent("keyup", { key, bubbles: true, cancelable: true }));
  return down.defaultPrevented;
}

function newTitle() {
  const editor = mountEditor([{ type: "heading", props: { level: 1 } }]);
  editor.setTextCursorPosition(editor.document[0], "end");
  return editor;
}

describe("keys typed before a new page's editor takes them", () => {
  const cases: { what: string; keys: string[]; title: string; paragraph?: string }[] = [
    { what: "characters go to the title in order", keys: [..."Roadmap0"], title: "Roadmap0" },
    { what: "Backspace takes the character before it", keys: [..."Roadmx", "Backspace", ..."ap"], title: "Roadmap" },
    {
      what: "Enter ends the title and starts the next block",
      keys: [..."Plan", "Enter", ..."next"],
      title: "Plan",
      paragraph: "next",
    },
  ];
  for (const { what, keys, title, paragraph } of cases) {
    it(what, () => {
      const button = document.createElement("button");
      document.body.appendChild(button);
      holdKeys();
      for (const key of keys) expect(typeAt(button, key)).toBe(true);
      const editor = newTitle();
      typeHeldKeys(editor.prosemirrorView);
      const [first, second] = editor.document;
      expect(first.type).toBe("heading");
      expect((first.content as { text: string }[]).map((item) => item.text).join("")).toBe(title);
      if (paragraph !== undefined) expect((second.content as { text: string }[])[0].text).toBe(paragraph);
    });
  }

  it("a click elsewhere ends the holding: later keys stay where they are typed, earlier ones still reach the title", () => {
    const field = document.createElement("input");
    document.body.appendChild(field);
    holdKeys();
    expect(typeAt(field, "R")).toBe(true);
    field.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(typeAt(field, "x")).toBe(false);
    const editor = newTitle();
    typeHeldKeys(editor.prosemirrorView);
    expect((editor.document[0].content as { text: string }[])[0].text).toBe("R");
  });

  it("shortcuts are not held, and nothing is held once the keys were handed over", () => {
    const button = document.createElement("button");
    document.body.appendChild(button);
    holdKeys();
    const shortcut = new KeyboardEvent("keydown", { key: "a", ctrlKey: true, bubbles: true, cancelable: true });
    button.dispatchEvent(shortcut);
    expect(shortcut.defaultPrevented).toBe(false);
    typeHeldKeys(newTitle().prosemirrorView);
    expect(typeAt(button, "z")).toBe(false);
  });
});
