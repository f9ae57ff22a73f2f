// The one call mechanism between the web UI and the native host. A call is a POST of the JSON argument
// object to ipc://localhost/<name>; the host answers 200 with JSON text (or raw bytes as
// application/octet-stream), or 400 with the error text as a JSON string. Commands and the host's own
// calls ("host/...") travel the same way.

import { errorText } from "../lib/errorText";

const IPC_BASE = "ipc://localhost/";

const OCTET_STREAM = "application/octet-stream";

/** A JSON value as the host sends it back. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

// A failure body is the error text as a JSON string. Anything else (a refused origin answered by the
// web view itself, a proxy page) is passed on as the raw text so the caller still has something to show.
function decodeFailure(body: string, status: number): string {
  try {
    const value: unknown = JSON.parse(body);
    if (typeof value === "string") return value;
  } catch {
    // Not JSON: fall through to the raw body.
  }
  return body === "" ? `request failed with status ${status}` : body;
}

async function send(name: string, args: object): Promise<Response> {
  try {
    return await fetch(IPC_BASE + encodeURI(name), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
  } catch (reason) {
    throw errorText(reason);
  }
}

// The core's commands on their way, so that closing the window can wait for the writes among them. The host's
// own calls (dialogs, drawings) are left out: none of them writes what the user made.
const commandsInFlight = new Set<Promise<unknown>>();

/** Fulfils once no command is on its way, including those that commands still on their way start. */
export async function commandsSettled(): Promise<void> {
  while (commandsInFlight.size > 0) await Promise.allSettled([...commandsInFlight]);
}

/**
 * Calls the host with a name and one argument object. Fulfils with the decoded JSON reply, or with an
 * ArrayBuffer when the host answers with raw bytes; rejects with the host's error text, a string.
 */
export function invoke(name: string, args: object = {}): Promise<JsonValue | ArrayBuffer> {
  const call = answer(name, args);
  if (name.startsWith("host/")) return call;
  commandsInFlight.add(call);
  const forget = () => commandsInFlight.delete(call);
  call.then(forget, forget);
  return call;
}

async function answer(name: string, args: object): Promise<JsonValue | ArrayBuffer> {
  const response = await send(name, args);
  try {
    if (!response.ok) throw decodeFailure(await response.text(), response.status);
    const type = response.headers.get("Content-Type") ?? "";
    if (type.startsWith(OCTET_STREAM)) return await response.arrayBuffer();
    const body = await response.text();
    return JSON.parse(body) as JsonValue;
  } catch (reason) {
    throw errorText(reason);
  }
}

/** One named filter of a file dialog; extensions are written without the dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  /** The dialog's title, a UI text. */
  title: string;
  /** True to choose a folder; left out to choose a file. */
  directory?: boolean;
  multiple?: boolean;
  /** Only for files. */
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  /** The suggested file name. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** What a dialog answers: a path, a list of paths with "multiple", or null when the user cancelled. */
export type DialogAnswer = string | string[] | null;

function dialogAnswer(reply: JsonValue | ArrayBuffer): DialogAnswer {
  if (typeof reply === "string") return reply;
  if (Array.isArray(reply) && reply.every((item) => typeof item === "string")) return reply as string[];
  return null;
}

/** The native open dialog for a file or a folder. Callers treat every answer that is not a text as a cancel. */
export async function openDialog(options: OpenDialogOptions): Promise<DialogAnswer> {
  return dialogAnswer(await invoke("host/dialog_open", { options }));
}

/** The native save dialog. Callers treat every answer that is not a text as a cancel. */
export async function saveDialog(options: SaveDialogOptions): Promise<DialogAnswer> {
  return dialogAnswer(await invoke("host/dialog_save", { options }));
}

/** The application's version text, such as "0.14.2". */
export async function getAppVersion(): Promise<string> {
  const reply = await invoke("host/app_version", {});
  if (typeof reply !== "string") throw "the host answered no version text";
  return reply;
}

/** Starts moving the window with the pointer, after a left-button press on the drag region. */
export async function startDragging(): Promise<void> {
  await invoke("host/start_dragging", {});
}

/** Maximises the window, or restores it when it is maximised. */
export async function toggleMaximize(): Promise<void> {
  await invoke("host/toggle_maximize", {});
}
