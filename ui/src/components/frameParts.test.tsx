import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render as mount, type Rendered } from "../../test/render";
import { ConfirmDialog } from "./ConfirmDialog";
import { ContextMenu } from "./ContextMenu";
import { ErrorBoundary } from "./ErrorBoundary";

let shown: Rendered | null = null;
let host: HTMLElement;

afterEach(() => {
  shown = null;
  vi.restoreAllMocks();
});

// Each test draws one tree, rendered again in place.
function render(node: ReactNode) {
  if (shown === null) {
    shown = mount(node, null);
    host = shown.host;
  } else {
    shown.rerender(node);
  }
}

function press(key: string) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
}

function Boom({ fail }: { fail: boolean }) {
  if (fail) throw new Error("block view exploded");
  return <p className="page-body">fine</p>;
}

describe("ErrorBoundary", () => {
  it("shows the crash view with the error's message, and the page again once another page opens", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <ErrorBoundary resetKey="a">
        <Boom fail />
      </ErrorBoundary>,
    );
    expect(host.querySelector(".crash-view h2")?.textContent).toBe("This page could not be displayed");
    expect(host.querySelector(".crash-view pre")?.textContent).toBe("block view exploded");
    expect(logged.mock.calls.some((call) => call[0] === "editor area crashed")).toBe(true);

    render(
      <ErrorBoundary resetKey="b">
        <Boom fail={false} />
      </ErrorBoundary>,
    );
    expect(host.querySelector(".crash-view")).toBeNull();
    expect(host.querySelector(".page-body")?.textContent).toBe("fine");
  });
});

describe("ContextMenu", () => {
  function open(onClose: () => void, onClick: () => void, onDisabled: () => void) {
    render(
      <ContextMenu
        x={10}
        y={20}
        onClose={onClose}
        items={[
          { label: "Rename", onClick },
          { label: "", sep: true },
          { label: "Off", disabled: true, onClick: onDisabled },
          { label: "More", children: [{ label: "Inner", onClick }] },
        ]}
      />,
    );
    return [...host.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')];
  }

  it("an item runs its action, then closes the menu; a disabled item does nothing", () => {
    const onClose = vi.fn();
    const onClick = vi.fn();
    const onDisabled = vi.fn();
    const [rename, off, more] = open(onClose, onClick, onDisabled);
    expect(host.querySelectorAll('[role="separator"]')).toHaveLength(1);
    act(() => off.click());
    expect(onDisabled).not.toHaveBeenCalled();
    act(() => more.click());
    expect(onClose).not.toHaveBeenCalled();
    act(() => rename.click());
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  const closers: { name: string; fire: () => void }[] = [
    { name: "Escape", fire: () => press("Escape") },
    {
      name: "a click outside",
      fire: () => document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })),
    },
    {
      name: "a right click elsewhere",
      fire: () => document.body.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true })),
    },
    { name: "a resize", fire: () => window.dispatchEvent(new Event("resize")) },
  ];
  for (const closer of closers) {
    it(`${closer.name} closes it`, () => {
      const onClose = vi.fn();
      open(
        onClose,
        () => {},
        () => {},
      );
      act(closer.fire);
      expect(onClose, closer.name).toHaveBeenCalledTimes(1);
    });
  }

  it("a click inside the panel does not close it", () => {
    const onClose = vi.fn();
    open(
      onClose,
      () => {},
      () => {},
    );
    act(() => {
      host.querySelector('[role="menu"]')!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("a right click while a menu is open", () => {
  // The press comes first and closes the menu, which is gone before the context-menu event arrives.
  const cases: { name: string; place: string; withPress: boolean; opensMenu: boolean }[] = [
    { name: "on the page column only closes it", place: "main", withPress: true, opensMenu: false },
    {
      name: "on a tree row opens the row's menu",
      place: "div.sidebar > div.tree-row",
      withPress: true,
      opensMenu: true,
    },
    { name: "on the sidebar opens its menu", place: "div.sidebar", withPress: true, opensMenu: true },
    { name: "in the editor opens its menu", place: "div.editor-dnd > p", withPress: true, opensMenu: true },
    { name: "from the menu key on the page column only closes it", place: "main", withPress: false, opensMenu: false },
  ];
  for (const c of cases) {
    it(c.name, () => {
      let outer: HTMLElement | null = null;
      let target: HTMLElement | null = null;
      for (const tag of c.place.split(" > ")) {
        const [name, className] = tag.split(".");
        const element = document.createElement(name);
        if (className) element.className = className;
        if (target === null) outer = element;
        else target.append(element);
        target = element;
      }
      document.body.append(outer!);
      const onClose = vi.fn(() => render(null));
      render(<ContextMenu x={10} y={20} onClose={onClose} items={[{ label: "Rename" }]} />);
      const opened = vi.fn();
      target!.addEventListener("contextmenu", opened);
      act(() => {
        if (c.withPress) target!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 2 }));
      });
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 });
      act(() => {
        target!.dispatchEvent(event);
      });
      expect(onClose).toHaveBeenCalled();
      expect(host.querySelector(".context-menu")).toBeNull();
      expect(opened.mock.calls.length, "a new menu is asked for").toBe(c.opensMenu ? 1 : 0);
      expect(event.defaultPrevented).toBe(!c.opensMenu);
      // The next right click opens a menu again.
      const later = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 });
      act(() => {
        target!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 2 }));
        target!.dispatchEvent(later);
      });
      expect(opened.mock.calls.length).toBe(c.opensMenu ? 2 : 1);
      outer!.remove();
    });
  }
});

describe("ConfirmDialog", () => {
  function open(onConfirm: () => void, onCancel: () => void) {
    render(
      <ConfirmDialog
        title="Empty Bin"
        message={"Delete 2 items?\nThis cannot be undone."}
        confirmLabel="Delete permanently"
        danger
        onConfirm={onConfirm}
        onCancel={onCancel}
      />,
    );
  }

  it("the confirm button has the focus, so Enter confirms", () => {
    const onConfirm = vi.fn();
    open(onConfirm, () => {});
    const focused = document.activeElement as HTMLButtonElement;
    expect(focused.textContent).toBe("Delete permanently");
    act(() => focused.click());
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("Escape and a click on the overlay cancel; a click in the box does not", () => {
    const onCancel = vi.fn();
    open(() => {}, onCancel);
    act(() => {
      host.querySelector('[role="alertdialog"]')!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onCancel).not.toHaveBeenCalled();
    press("Escape");
    expect(onCancel).toHaveBeenCalledTimes(1);
    act(() => {
      host.querySelector(".confirm-overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});
