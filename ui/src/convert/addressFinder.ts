// Bare addresses in running text, found as GFM finds them: "http://" or "https://" with a domain, "www." with
// a domain, each with the path that follows up to white space or "<", and e-mail addresses. Trailing
// punctuation and unbalanced closing parentheses are no part of an address. The regular expressions are short
// and ASCII-only: the parser's own finder takes seconds over megabytes of text in the web view's engine.

/** One address found in a text, in the form the parser's link rules take. */
export interface FoundAddress {
  /** "http:" or "https:" for a written scheme, "mailto:" for an e-mail address, "" for a "www." address. */
  schema: string;
  index: number;
  lastIndex: number;
  /** The address as written. */
  text: string;
  /** Where it leads. */
  url: string;
}

const START = /https?:\/\/|www\.|@/gi;
const SCHEME = /^https?:\/\//i;
// A domain's segments, then what runs up to white space or "<".
const DOMAIN = /[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)*/y;
const PATH = /[^\s<]*/y;
const LOCAL_PART = /[A-Za-z0-9.+_-]/;
const EMAIL_DOMAIN = /[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]+)+/y;
const TRAILING = "?!.,:*_~";
const ENTITY_AT_END = /&[A-Za-z0-9]+;$/;
// What may stand right before a "www." address.
const BEFORE_WWW = /[\s*_~(]/;

function count(text: string, character: string): number {
  let found = 0;
  for (const each of text) if (each === character) found += 1;
  return found;
}

/** An address without the punctuation that ends the sentence around it. */
function withoutTrail(address: string): string {
  let end = address;
  for (;;) {
    const last = end.at(-1);
    if (last === undefined) return end;
    if (TRAILING.includes(last)) end = end.slice(0, -1);
    else if (last === ")" && count(end, "(") < count(end, ")")) end = end.slice(0, -1);
    else if (last === ";" && ENTITY_AT_END.test(end)) end = end.replace(ENTITY_AT_END, "");
    else return end;
  }
}

/** The domain's last two segments hold no "_"; a "www." domain has a period after its first segment. */
function validDomain(domain: string, needsPeriod: boolean): boolean {
  const segments = domain.split(".");
  if (needsPeriod && segments.length < 2) return false;
  return !segments.slice(-2).some((segment) => segment.includes("_"));
}

/** The scheme or "www." address that starts at `start` of `text`, if any. */
function webAddress(text: string, start: number, schemeLength: number): FoundAddress | null {
  DOMAIN.lastIndex = start + schemeLength;
  const domain = DOMAIN.exec(text);
  if (domain === null) return null;
  const www = schemeLength === "www.".length;
  if (!validDomain(www ? `www.${domain[0]}` : domain[0], www)) return null;
  PATH.lastIndex = DOMAIN.lastIndex;
  const path = PATH.exec(text)?.[0] ?? "";
  const written = withoutTrail(text.slice(start, DOMAIN.lastIndex) + path);
  if (written.length <= schemeLength) return null;
  return {
    schema: www ? "" : written.slice(0, written.indexOf(":") + 1).toLowerCase(),
    index: start,
    lastIndex: start + written.length,
    text: written,
    url: www ? `http://${written}` : written,
  };
}

/** The e-mail address around the "@" at `at`, if any. */
function emailAddress(text: string, at: number, from: number): FoundAddress | null {
  let start = at;
  while (start > from && LOCAL_PART.test(text[start - 1])) start--;
  if (start === at) return null;
  EMAIL_DOMAIN.lastIndex = at + 1;
  const domain = EMAIL_DOMAIN.exec(text);
  if (domain === null) return null;
  const last = domain[0].at(-1);
  if (last === "-" || last === "_") return null;
  const written = text.slice(start, at + 1 + domain[0].length);
  return {
    schema: "mailto:",
    index: start,
    lastIndex: at + 1 + domain[0].length,
    text: written,
    url: `mailto:${written}`,
  };
}

/** Every address of the text, in order. */
export function findAddresses(text: string): FoundAddress[] {
  const found: FoundAddress[] = [];
  let from = 0;
  START.lastIndex = 0;
  for (let start = START.exec(text); start !== null; start = START.exec(text)) {
    const at = start.index;
    let address: FoundAddress | null = null;
    if (start[0] === "@") address = emailAddress(text, at, from);
    else if (start[0].length === 4)
      address = at === 0 || BEFORE_WWW.test(text[at - 1]) ? webAddress(text, at, 4) : null;
    else address = at > 0 && /[A-Za-z0-9]/.test(text[at - 1]) ? null : webAddress(text, at, start[0].length);
    if (address === null) continue;
    found.push(address);
    from = address.lastIndex;
    START.lastIndex = Math.max(START.lastIndex, from);
  }
  return found;
}

/**
 * The finder in the form the parser asks of its own: whether a text holds an address, every address of a
 * text, and the scheme address a text begins with.
 */
export const addressFinder = {
  test: (text: string) => findAddresses(text).length > 0,
  match: (text: string) => findAddresses(text),
  matchAtStart(text: string): FoundAddress | null {
    const scheme = SCHEME.exec(text);
    return scheme === null ? null : webAddress(text, 0, scheme[0].length);
  },
};
