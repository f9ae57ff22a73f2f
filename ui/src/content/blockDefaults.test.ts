import { describe, expect, it } from "vitest";
import { blockDefaults, styleDefaults } from "./blockDefaults";

describe("blockDefaults", () => {
  const colours = { backgroundColor: "default", textColor: "default" };
  it.each([
    ["paragraph", { ...colours, textAlignment: "left" }],
    ["heading", { ...colours, textAlignment: "left", level: 1, isToggleable: false }],
    ["checkListItem", { ...colours, textAlignment: "left", checked: false }],
    ["quote", colours],
    ["table", { textColor: "default" }],
    ["image", { textAlignment: "left", backgroundColor: "default", name: "", url: "", caption: "", showPreview: true }],
    ["divider", {}],
    ["codeBlock", { language: "text" }],
  ] as const)("a %s starts with the package's props", (type, props) => {
    expect(blockDefaults(type)).toEqual(props);
  });

  it("gives a new object each time, so a caller may change it", () => {
    const first = blockDefaults("paragraph");
    first.textAlignment = "right";
    expect(blockDefaults("paragraph").textAlignment).toBe("left");
    expect(styleDefaults()).toEqual({ ...colours, textAlignment: "left" });
  });
});
