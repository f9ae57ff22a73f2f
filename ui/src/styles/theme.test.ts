import { describe, expect, it } from "vitest";
import { BASE_PRESETS } from "../lib/appSettings";
import { readFileSync } from "node:fs";
import { join } from "node:path";

const themeCss = readFileSync(join(import.meta.dirname, "theme.css"), "utf8");

const TOKENS = [
  "--background",
  "--foreground",
  "--card",
  "--card-foreground",
  "--popover",
  "--popover-foreground",
  "--primary",
  "--primary-foreground",
  "--secondary",
  "--secondary-foreground",
  "--muted",
  "--muted-foreground",
  "--destructive",
  "--border",
  "--input",
  "--ring",
];

// The declarations of one exact selector's rule in the stylesheet.
function declarations(selector: string): Map<string, string> {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const rule = new RegExp(`(?:^|\\n)${escaped} \\{([^}]*)\\}`).exec(themeCss);
  const found = new Map<string, string>();
  for (const line of rule?.[1].split(";") ?? []) {
    const colon = line.indexOf(":");
    if (colon > 0) found.set(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
  }
  return found;
}

describe("preset tokens", () => {
  const rules = BASE_PRESETS.flatMap(({ key }) => [`.preset-${key}`, `.preset-${key}.dark`]);

  it.each(rules)("%s declares every colour token as an OKLCH colour", (selector) => {
    const found = declarations(selector);
    expect([...found.keys()]).toEqual(TOKENS);
    for (const [token, value] of found) expect(value, `${selector} ${token}`).toMatch(/^oklch\([^)]*\)$/);
  });

  const values: { selector: string; token: string; value: string }[] = [
    { selector: ".preset-slate.dark", token: "--ring", value: "oklch(55.1% .027 264.364)" },
    { selector: ".preset-gray.dark", token: "--ring", value: "oklch(55.1% .027 264.364)" },
    { selector: ".preset-slate", token: "--muted-foreground", value: "oklch(55.4% .046 257.417)" },
    { selector: ".preset-stone", token: "--primary", value: "oklch(21.6% .006 56.043)" },
    { selector: ".preset-zinc.dark", token: "--border", value: "oklch(100% 0 0 / .1)" },
    { selector: ".preset-neutral.dark", token: "--input", value: "oklch(100% 0 0 / .15)" },
    { selector: ".preset-gray", token: "--destructive", value: "oklch(57.7% .245 27.325)" },
  ];
  it.each(values)("$selector sets $token to $value", ({ selector, token, value }) => {
    expect(declarations(selector).get(token)).toBe(value);
  });
});
