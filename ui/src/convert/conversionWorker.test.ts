import { describe, expect, it, vi } from "vitest";
import type { WorkerAnswer, WorkerRequest } from "./conversionWorker";

// A worker in the page's own thread: it answers each request with what `reply` gives, message by message, or
// fails to load at the first request when `reply` is "fail to load".
class ScriptedWorker extends EventTarget {
  readonly requests: WorkerRequest[] = [];
  terminated = false;
  constructor(private readonly reply: ((request: WorkerRequest) => Omit<WorkerAnswer, "id">[]) | "fail to load") {
    super();
  }
  postMessage(request: WorkerRequest) {
    this.requests.push(request);
    queueMicrotask(() => {
      if (this.reply === "fail to load") {
        this.dispatchEvent(new Event("error"));
        return;
      }
      for (const answer of this.reply(request))
        this.dispatchEvent(new MessageEvent("message", { data: { ...answer, id: request.id } }));
    });
  }
  terminate() {
    this.terminated = true;
  }
}

// The client keeps its worker in module state: every case starts from a fresh module.
async function client(reply: ConstructorParameters<typeof ScriptedWorker>[0] | null) {
  vi.resetModules();
  const module = await import("./conversionWorker");
  const made: ScriptedWorker[] = [];
  if (reply !== null)
    module.setConversionWorker(() => {
      const worker = new ScriptedWorker(reply);
      made.push(worker);
      return worker as unknown as Worker;
    });
  return { ...module, made };
}

const block = (text: string) => ({ type: "paragraph", content: text });

describe("inWorker", () => {
  it("without a worker named, runs the step here, and a throw rejects", async () => {
    const { inWorker } = await client(null);
    await expect(inWorker({ kind: "write", blocks: [] }, () => "here")).resolves.toBe("here");
    await expect(
      inWorker({ kind: "write", blocks: [] }, () => {
        throw new Error("broken");
      }),
    ).rejects.toThrow("broken");
  });

  it("sends the step to one worker and settles with its answer; read blocks come together from their parts", async () => {
    const { inWorker, made } = await client((request) =>
      request.kind === "read"
        ? [{ part: [block("a"), block("b")] }, { part: [block("c")] }, { result: null }]
        : [{ result: `written ${request.id}` }],
    );
    const runHere = vi.fn(() => "here");
    await expect(inWorker({ kind: "read", markdown: "a\n\nb\n\nc" }, runHere)).resolves.toEqual([
      block("a"),
      block("b"),
      block("c"),
    ]);
    await expect(inWorker({ kind: "write", blocks: [] }, runHere)).resolves.toBe("written 1");
    expect(runHere).not.toHaveBeenCalled();
    expect(made.length).toBe(1);
    expect(made[0].requests.map((request) => [request.kind, request.id])).toEqual([
      ["read", 0],
      ["write", 1],
    ]);
  });

  it("rejects with the worker's error text", async () => {
    const { inWorker } = await client(() => [{ error: "the imported page is no longer held" }]);
    await expect(inWorker({ kind: "forget", importId: 3 }, () => undefined)).rejects.toThrow(
      "the imported page is no longer held",
    );
  });

  it("a worker that cannot load hands what it was given to this thread, and every later step runs here", async () => {
    const { inWorker, made } = await client("fail to load");
    await expect(inWorker({ kind: "write", blocks: [] }, () => "first, here")).resolves.toBe("first, here");
    await expect(inWorker({ kind: "write", blocks: [] }, () => "second, here")).resolves.toBe("second, here");
    expect(made.length).toBe(1);
    expect(made[0].terminated).toBe(true);
    expect(made[0].requests.length).toBe(1);
  });
});
