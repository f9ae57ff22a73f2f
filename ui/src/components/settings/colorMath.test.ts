import { describe, expect, it } from "vitest";
import { hexToHsv, hexToRgb, hsvToHex, hsvToRgb, rgbToHex, rgbToHsv } from "./colorMath";
import { ACCENT_SWATCHES } from "../../lib/appSettings";

describe("colorMath", () => {
  describe("hex to RGB", () => {
    it.each([
      ["#4fd8ff", { r: 79, g: 216, b: 255 }],
      ["#ABCDEF", { r: 171, g: 205, b: 239 }],
      ["  abcdef\t", { r: 171, g: 205, b: 239 }],
      ["#000000", { r: 0, g: 0, b: 0 }],
    ])("reads %j", (text, rgb) => {
      expect(hexToRgb(text)).toEqual(rgb);
    });

    it.each(["", "#abcde", "#abcdefa", "##abcdef", "#ab cdef", "#gggggg", "rgb(1,2,3)"])(
      "reads the bad text %j as R 79, G 216, B 255",
      (text) => {
        expect(hexToRgb(text)).toEqual({ r: 79, g: 216, b: 255 });
      },
    );
  });

  it.each([
    [{ r: 171, g: 205, b: 239 }, "#abcdef"],
    [{ r: 0.4, g: 254.6, b: 15.5 }, "#00ff10"],
    [{ r: -20, g: 300, b: 127 }, "#00ff7f"],
  ])("writes %j as %s", (rgb, hex) => {
    expect(rgbToHex(rgb)).toBe(hex);
  });

  describe("RGB to HSV", () => {
    it.each([
      [
        { r: 255, g: 0, b: 0 },
        { h: 0, s: 1, v: 1 },
      ],
      [
        { r: 0, g: 255, b: 0 },
        { h: 120, s: 1, v: 1 },
      ],
      [
        { r: 0, g: 0, b: 255 },
        { h: 240, s: 1, v: 1 },
      ],
      // Red is the largest channel and blue above green: the raw hue is negative and gets 360 added.
      [
        { r: 255, g: 0, b: 128 },
        { h: 360 - (128 / 255) * 60, s: 1, v: 1 },
      ],
      [
        { r: 0, g: 0, b: 0 },
        { h: 0, s: 0, v: 0 },
      ],
      [
        { r: 255, g: 255, b: 255 },
        { h: 0, s: 0, v: 1 },
      ],
    ])("converts %j", (rgb, hsv) => {
      const result = rgbToHsv(rgb);
      expect(result.h).toBeCloseTo(hsv.h, 9);
      expect(result.s).toBeCloseTo(hsv.s, 9);
      expect(result.v).toBeCloseTo(hsv.v, 9);
    });
  });

  describe("HSV to RGB", () => {
    it.each([
      [0, "#ff0000"],
      [30, "#ff8000"],
      [60, "#ffff00"],
      [90, "#80ff00"],
      [120, "#00ff00"],
      [180, "#00ffff"],
      [240, "#0000ff"],
      [300, "#ff00ff"],
      [330, "#ff0080"],
      [359.9, "#ff0000"],
      [360, "#ff0000"],
    ])("hue %d at full saturation and value is %s", (h, hex) => {
      expect(hsvToHex({ h, s: 1, v: 1 })).toBe(hex);
    });

    it("gives black at value 0 whatever the hue", () => {
      expect(hsvToRgb({ h: 200, s: 0.7, v: 0 })).toEqual({ r: 0, g: 0, b: 0 });
    });
  });

  it.each([...ACCENT_SWATCHES, "#abcdef", "#010203"])("round-trips %s through HSV", (hex) => {
    expect(hsvToHex(hexToHsv(hex))).toBe(hex);
  });
});
