// @vitest-environment node
import { describe, expect, test } from "vitest";
import { base64ToArrayBuffer } from "./base64";

const bytesOf = (text: string) => [...new Uint8Array(base64ToArrayBuffer(text))];

describe("base64ToArrayBuffer", () => {
  test.each([
    { text: "", bytes: [] },
    { text: "SGk=", bytes: [72, 105] },
    { text: "AP8Afw==", bytes: [0, 255, 0, 127] },
  ])("'$text'", ({ text, bytes }) => {
    expect(bytesOf(text)).toEqual(bytes);
  });

  test("every byte value survives", () => {
    const all = Array.from({ length: 256 }, (_, value) => value);
    expect(bytesOf(Buffer.from(all).toString("base64"))).toEqual(all);
  });

  test.each(["not base64!", "SGk=SGk=x", "€"])("'%s' throws", (text) => {
    expect(() => base64ToArrayBuffer(text)).toThrow();
  });
});
