import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { type Rendered, render } from "../../../test/render";
import { MarkdownOptionsDialog, type MarkdownOptionsDialogProps } from "./MarkdownOptionsDialog";

let shown: Rendered;
let host: HTMLElement;

function show(kind: "import" | "export", language: "en" | "de" = "en") {
  const answers = { onExport: vi.fn(), onImport: vi.fn(), onCancel: vi.fn() } satisfies Omit<
    MarkdownOptionsDialogProps,
    "kind" | "title"
  >;
  shown = render(<MarkdownOptionsDialog kind={kind} title="Import notes.md" {...answers} />, language);
  host = shown.host;
  return answers;
}

function click(element: Element | null | undefined) {
  if (!element) throw new Error("element not found");
  act(() => (element as HTMLElement).click());
}

const choices = () => [...host.querySelectorAll(".md-choice")];
const levelButton = (label: string) =>
  [...host.querySelectorAll(".seg button")].find((button) => button.textContent === label);

describe("MarkdownOptionsDialog", () => {
  it("offers the two export layouts and answers with the chosen one", () => {
    const answers = show("export");
    expect(host.querySelector(".modal-overlay > .panel.modal.md-modal > .panel-title")?.textContent).toBe(
      "Import notes.md",
    );
    expect(choices().map((choice) => choice.querySelector(".md-choice-title")?.textContent)).toEqual([
      "Folder of files",
      "Single combined .md",
    ]);
    expect(choices()[0].querySelector(".md-choice-desc")?.textContent).toBe(
      "Keeps the tree — a directory of .md files that re-imports cleanly.",
    );
    expect(host.querySelector(".seg"), "no split level for an export").toBeNull();
    click(choices()[1]);
    expect(answers.onExport).toHaveBeenCalledWith("combined");
    click(choices()[0]);
    expect(answers.onExport).toHaveBeenLastCalledWith("folder");
    expect(answers.onCancel).not.toHaveBeenCalled();
  });

  it("answers an import with the mapping and the level chosen before it", () => {
    const answers = show("import");
    expect(choices().map((choice) => choice.querySelector(".md-choice-title")?.textContent)).toEqual([
      "One page",
      "Split into pages",
    ]);
    expect(host.querySelector(".field-row .field-name")?.textContent).toBe("Split at heading");
    expect([...host.querySelectorAll(".seg button.active")].map((button) => button.textContent)).toEqual(["H1"]);
    click(levelButton("H2"));
    expect(answers.onImport, "choosing a level is no answer").not.toHaveBeenCalled();
    expect([...host.querySelectorAll(".seg button.active")].map((button) => button.textContent)).toEqual(["H2"]);
    click(choices()[1]);
    expect(answers.onImport).toHaveBeenCalledWith("split", 2);
    click(levelButton("H3"));
    click(choices()[0]);
    expect(answers.onImport).toHaveBeenLastCalledWith("single", 3);
  });

  it("starts at H1 each time it is shown", () => {
    show("import");
    click(levelButton("H3"));
    shown.unmount();
    const answers = show("import");
    click(choices()[1]);
    expect(answers.onImport).toHaveBeenCalledWith("split", 1);
  });

  it("cancels on the cancel button and beside the panel, not inside it", () => {
    const answers = show("import");
    click(host.querySelector(".panel-title"));
    click(host.querySelector(".field-row"));
    expect(answers.onCancel).not.toHaveBeenCalled();
    click(host.querySelector(".modal-actions .btn"));
    expect(answers.onCancel).toHaveBeenCalledTimes(1);
    click(host.querySelector(".modal-overlay"));
    expect(answers.onCancel).toHaveBeenCalledTimes(2);
    expect(answers.onImport).not.toHaveBeenCalled();
  });

  it("shows its texts in German", () => {
    show("import", "de");
    expect(host.querySelector(".modal-actions .btn")?.textContent).toBe("ABBRECHEN");
    expect(choices()[1].querySelector(".md-choice-title")?.textContent).toBe("In Seiten aufteilen");
  });
});
