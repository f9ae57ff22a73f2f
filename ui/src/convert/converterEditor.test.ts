import { describe, expect, it } from "vitest";
import { getConverterEditor } from "./converterEditor";

describe("getConverterEditor", () => {
  it("is made once", () => {
    expect(getConverterEditor()).toBe(getConverterEditor());
  });
});
