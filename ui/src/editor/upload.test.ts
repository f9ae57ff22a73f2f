import { describe, expect, it } from "vitest";
import { bytesToBase64, fileToDataUrl } from "./upload";

describe("fileToDataUrl", () => {
  it("a file without a type becomes a PNG data URL", async () => {
    const url = await fileToDataUrl(new Blob([new Uint8Array([1, 2, 3])]));
    expect(url).toBe("data:image/png;base64,AQID");
  });

  it("a file keeps its own type", async () => {
    const url = await fileToDataUrl(new Blob(["hi"], { type: "text/plain" }));
    expect(url).toBe("data:text/plain;base64,aGk=");
  });

  it("bytes over several chunks encode as one text", () => {
    const bytes = new Uint8Array(200_000);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 0xff;
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
