import { describe, expect, it } from "vitest";
import { backupDisplayName, formatBackupDate, formatBackupSize } from "./backupFormat";

describe("backupDisplayName", () => {
  it.each([
    ["a/b/x_y_z.ZIP", "y_z"],
    ["u/1_ws.zip", "ws"],
    ["Notes.Zip", "Notes"],
    ["plain", "plain"],
    ["dir/_lead.zip", "lead"],
    ["ws.zip.zip", "ws.zip"],
    ["a_b/c", "c"],
    ["trailing/", ""],
    ["", ""],
  ])("%j shows as %j", (name, shown) => {
    expect(backupDisplayName(name)).toBe(shown);
  });
});

describe("formatBackupSize", () => {
  it.each([
    [0, "1 KB"],
    [512, "1 KB"],
    [1535, "1 KB"],
    [1536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [3_565_158, "3.4 MB"],
    [10 * 1_048_576 + 52_429, "10.1 MB"],
  ])("%d bytes show as %s", (bytes, shown) => {
    expect(formatBackupSize(bytes, "en")).toBe(shown);
  });

  it("writes a decimal point in German too", () => {
    expect(formatBackupSize(3_565_158, "de")).toBe("3.4 MB");
  });
});

describe("formatBackupDate", () => {
  const date = "2026-03-04T05:06:07Z";

  it("writes a local date and time in the UI language", () => {
    expect(formatBackupDate(date, "en")).toBe(new Date(date).toLocaleString("en"));
    expect(formatBackupDate(date, "de")).toBe(new Date(date).toLocaleString("de"));
    expect(formatBackupDate(date, "de")).not.toBe(formatBackupDate(date, "en"));
  });

  it.each(["", "yesterday", "2026-13-45"])("shows %j as Invalid Date", (text) => {
    expect(formatBackupDate(text, "en")).toBe("Invalid Date");
  });
});
