import { act, type ReactNode } from "react";
import { beforeAll, describe, expect, it } from "vitest";
import { render as mount } from "../../../test/render";
import { cn } from "../../lib/utils";
import { Button, buttonVariants } from "./button";
import { Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "./dialog";
import { Input } from "./input";
import { Separator } from "./separator";
import { Slider } from "./slider";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "./tabs";

beforeAll(() => {
  // jsdom has no ResizeObserver; the slider measures its thumbs with one.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

function render(node: ReactNode): HTMLElement {
  return mount(node, null).host;
}

function classesOf(element: Element | null): string[] {
  return (element?.getAttribute("class") ?? "").split(/\s+/).filter(Boolean);
}

describe("cn", () => {
  const cases: { name: string; inputs: Parameters<typeof cn>; expected: string }[] = [
    { name: "joins texts", inputs: ["a", "b"], expected: "a b" },
    { name: "skips empty and false values", inputs: ["a", "", false, null, undefined, "b"], expected: "a b" },
    { name: "takes truthy object keys and lists", inputs: [{ a: true, b: false }, ["c", ["d"]]], expected: "a c d" },
    { name: "lets a later class of the same kind win", inputs: ["px-4 h-8", "px-2"], expected: "h-8 px-2" },
    {
      name: "resolves arbitrary values",
      inputs: ["top-[10px] max-w-lg", "top-[20%] max-w-[40rem]"],
      expected: "top-[20%] max-w-[40rem]",
    },
  ];
  it.each(cases)("$name", ({ inputs, expected }) => {
    expect(cn(...inputs)).toBe(expected);
  });
});

describe("Button", () => {
  it("looks like the default variant and size when none is given", () => {
    const host = render(<Button>Go</Button>);
    const button = host.querySelector("button");
    expect(button?.getAttribute("data-slot")).toBe("button");
    expect(classesOf(button).sort()).toEqual(buttonVariants({ variant: "default", size: "default" }).split(" ").sort());
  });

  const variants = ["default", "destructive", "outline", "secondary", "ghost", "link"] as const;
  const sizes = ["default", "sm", "xs", "lg", "icon", "iconSm"] as const;
  it("gives every variant and size a class set of its own", () => {
    const seen = new Set<string>();
    for (const variant of variants) for (const size of sizes) seen.add(buttonVariants({ variant, size }));
    expect(seen.size).toBe(variants.length * sizes.length);
  });

  it("renders its child with the button's look and slot when asChild", () => {
    const host = render(
      <Button asChild variant="outline" size="xs">
        <a href="#x">Link</a>
      </Button>,
    );
    expect(host.querySelector("button")).toBeNull();
    const link = host.querySelector("a");
    expect(link?.getAttribute("data-slot")).toBe("button");
    expect(link?.getAttribute("href")).toBe("#x");
    expect(classesOf(link)).toEqual(expect.arrayContaining(["h-7", "border-input", "text-xs"]));
  });

  it("passes every other prop on and lets the caller's class win", () => {
    let clicks = 0;
    const host = render(
      <Button type="submit" disabled={false} className="h-12" onClick={() => clicks++} aria-label="save">
        Save
      </Button>,
    );
    const button = host.querySelector("button")!;
    act(() => button.click());
    expect(clicks).toBe(1);
    expect(button.getAttribute("type")).toBe("submit");
    expect(button.getAttribute("aria-label")).toBe("save");
    expect(classesOf(button)).toContain("h-12");
    expect(classesOf(button)).not.toContain("h-8");
  });
});

describe("Input and Separator", () => {
  it("renders an input with its slot and props", () => {
    const host = render(<Input type="search" placeholder="Find" className="h-8" />);
    const input = host.querySelector("input");
    expect(input?.getAttribute("data-slot")).toBe("input");
    expect(input?.getAttribute("type")).toBe("search");
    expect(input?.getAttribute("placeholder")).toBe("Find");
    expect(classesOf(input)).toContain("h-8");
    expect(classesOf(input)).not.toContain("h-9");
  });

  it("renders a separator line", () => {
    const host = render(<Separator />);
    const line = host.querySelector('[data-slot="separator"]');
    expect(classesOf(line)).toEqual(expect.arrayContaining(["h-px", "w-full", "shrink-0", "bg-border"]));
  });
});

describe("Dialog", () => {
  function TestDialog(props: {
    open: boolean;
    onOpenChange: (open: boolean) => void;
    showCloseButton?: boolean;
    container?: HTMLElement;
  }) {
    return (
      <Dialog open={props.open} onOpenChange={props.onOpenChange}>
        <DialogContent
          showCloseButton={props.showCloseButton}
          container={props.container}
          className="top-[100px] max-w-[40rem]"
          aria-describedby={undefined}
        >
          <DialogHeader>
            <DialogTitle>Settings</DialogTitle>
          </DialogHeader>
          <DialogBody>body</DialogBody>
          <DialogFooter>
            <Button>Done</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    );
  }

  it("renders its parts with their slots into the body", () => {
    render(<TestDialog open onOpenChange={() => {}} />);
    for (const slot of [
      "dialog-overlay",
      "dialog-content",
      "dialog-header",
      "dialog-title",
      "dialog-body",
      "dialog-footer",
      "dialog-close",
    ]) {
      expect(document.querySelector(`[data-slot="${slot}"]`), slot).not.toBeNull();
    }
    expect(document.querySelector('[data-slot="dialog-close"]')?.textContent).toBe("Close");
  });

  it("replaces its own top offset and width limit with the caller's", () => {
    render(<TestDialog open onOpenChange={() => {}} />);
    const panel = classesOf(document.querySelector('[data-slot="dialog-content"]'));
    expect(panel).toContain("top-[100px]");
    expect(panel).toContain("max-w-[40rem]");
    expect(panel).not.toContain("top-[50vh]");
    expect(panel).not.toContain("max-w-[calc(100vw-48px)]");
    expect(panel).toContain("max-h-[calc(100vh-48px)]");
  });

  it("calls onOpenChange with false on Escape, also without a close button", () => {
    const changes: boolean[] = [];
    render(<TestDialog open showCloseButton={false} onOpenChange={(open) => changes.push(open)} />);
    expect(document.querySelector('[data-slot="dialog-close"]')).toBeNull();
    act(() => {
      document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(changes).toEqual([false]);
  });

  it("calls onOpenChange with false from its close button", () => {
    const changes: boolean[] = [];
    render(<TestDialog open onOpenChange={(open) => changes.push(open)} />);
    act(() => (document.querySelector('[data-slot="dialog-close"]') as HTMLButtonElement).click());
    expect(changes).toEqual([false]);
  });

  it("renders into the given container", () => {
    const app = document.createElement("div");
    app.className = "app";
    document.body.append(app);
    render(<TestDialog open onOpenChange={() => {}} container={app} />);
    expect(app.querySelector('[data-slot="dialog-content"]')).not.toBeNull();
    app.remove();
  });
});

describe("Tabs", () => {
  it("renders only the selected tab's panel and switches on a click", () => {
    const host = render(
      <Tabs defaultValue="a">
        <TabsList>
          <TabsTrigger value="a">A</TabsTrigger>
          <TabsTrigger value="b">B</TabsTrigger>
        </TabsList>
        <TabsContent value="a">panel a</TabsContent>
        <TabsContent value="b">panel b</TabsContent>
      </Tabs>,
    );
    // The unselected panel keeps an empty, hidden element and none of its content.
    const panels = () =>
      [...host.querySelectorAll('[data-slot="tabs-content"]')]
        .filter((p) => !p.hasAttribute("hidden"))
        .map((p) => p.textContent);
    const hiddenContent = () =>
      [...host.querySelectorAll('[data-slot="tabs-content"][hidden]')].map((p) => p.textContent);
    expect(host.querySelector('[data-slot="tabs"]')).not.toBeNull();
    expect(host.querySelector('[data-slot="tabs-list"]')).not.toBeNull();
    expect(panels()).toEqual(["panel a"]);
    expect(hiddenContent()).toEqual([""]);
    const second = host.querySelectorAll('[data-slot="tabs-trigger"]')[1] as HTMLButtonElement;
    // Radix switches tabs on pointer down with the primary button.
    act(() => {
      second.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    });
    expect(second.getAttribute("data-state")).toBe("active");
    expect(panels()).toEqual(["panel b"]);
    expect(hiddenContent()).toEqual([""]);
  });
});

describe("Slider", () => {
  const cases: { name: string; node: ReactNode; thumbs: number; values: string[] }[] = [
    {
      name: "neither value nor defaultValue shows one thumb at min",
      node: <Slider min={80} max={160} />,
      thumbs: 1,
      values: ["80"],
    },
    { name: "a default value", node: <Slider defaultValue={[120]} min={80} max={160} />, thumbs: 1, values: ["120"] },
    {
      name: "a list of two values",
      node: <Slider value={[20, 70]} onValueChange={() => {}} />,
      thumbs: 2,
      values: ["20", "70"],
    },
  ];
  it.each(cases)("$name", ({ node, thumbs, values }) => {
    const host = render(node);
    expect(host.querySelector('[data-slot="slider"]')).not.toBeNull();
    expect(host.querySelector('[data-slot="slider-track"] > [data-slot="slider-range"]')).not.toBeNull();
    const found = [...host.querySelectorAll('[data-slot="slider-thumb"]')];
    expect(found).toHaveLength(thumbs);
    expect(found.map((thumb) => thumb.getAttribute("aria-valuenow"))).toEqual(values);
  });

  it("reports the list of values on a key press", () => {
    const seen: number[][] = [];
    const host = render(
      <Slider defaultValue={[100]} min={80} max={160} step={5} onValueChange={(v) => seen.push(v)} />,
    );
    const thumb = host.querySelector('[data-slot="slider-thumb"]') as HTMLElement;
    act(() => {
      thumb.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
    });
    expect(seen).toEqual([[105]]);
  });
});
