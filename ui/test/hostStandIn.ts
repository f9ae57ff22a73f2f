// A stand-in for the native host in jsdom: it answers the ipc calls components make with the answers a test
// sets, and records every call. The real channel is exercised by the end-to-end suite.

import { afterEach } from "vitest";

/** A host answer: a value to send back, or a function of the call's arguments that may return a promise. */
export type HostAnswer = { ok: unknown } | { error: string } | ((args: Record<string, unknown>) => Promise<unknown>);

export const hostAnswers = new Map<string, HostAnswer>();
export const hostCalls: { name: string; args: Record<string, unknown> }[] = [];

afterEach(() => {
  hostAnswers.clear();
  hostCalls.length = 0;
});

function reply(status: number, value: unknown): Response {
  return new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
}

globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
  const name = decodeURI(String(input).replace(/^ipc:\/\/localhost\//, ""));
  const args = JSON.parse(String(init?.body ?? "{}")) as Record<string, unknown>;
  hostCalls.push({ name, args });
  const answer = hostAnswers.get(name);
  if (answer === undefined) return reply(400, `Command ${name} not found`);
  if (typeof answer === "function") {
    try {
      return reply(200, await answer(args));
    } catch (reason) {
      return reply(400, String(reason));
    }
  }
  return "ok" in answer ? reply(200, answer.ok) : reply(400, answer.error);
};
