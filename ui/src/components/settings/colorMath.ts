// Colour arithmetic of the colour picker: "#rrggbb" texts, RGB channels (0..255) and HSV (hue in degrees
// 0..360, saturation and value 0..1), by the standard hexcone conversions.

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

export interface Hsv {
  h: number;
  s: number;
  v: number;
}

/** What a text that is no colour reads as: #4fd8ff, the first accent swatch. */
const FALLBACK_RGB: Readonly<Rgb> = Object.freeze({ r: 79, g: 216, b: 255 });

const LOOSE_HEX = /^\s*#?([0-9a-f]{6})\s*$/i;

/** Exactly "#" and six hexadecimal digits, as the picker's hex field accepts them. */
export const STRICT_HEX = /^#[0-9a-f]{6}$/i;

/** Accepts surrounding white space and an optional "#"; anything else gives R 79, G 216, B 255. */
export function hexToRgb(text: string): Rgb {
  const match = LOOSE_HEX.exec(text);
  if (!match) return { ...FALLBACK_RGB };
  const value = Number.parseInt(match[1], 16);
  return { r: (value >> 16) & 0xff, g: (value >> 8) & 0xff, b: value & 0xff };
}

function channelHex(channel: number): string {
  const clamped = Math.min(255, Math.max(0, Math.round(channel)));
  return clamped.toString(16).padStart(2, "0");
}

/** Rounds and clamps each channel; always lower case. */
export function rgbToHex({ r, g, b }: Rgb): string {
  return `#${channelHex(r)}${channelHex(g)}${channelHex(b)}`;
}

export function rgbToHsv({ r, g, b }: Rgb): Hsv {
  const [rn, gn, bn] = [r / 255, g / 255, b / 255];
  const max = Math.max(rn, gn, bn);
  const min = Math.min(rn, gn, bn);
  const delta = max - min;
  let h = 0;
  if (delta !== 0) {
    if (max === rn) h = 60 * (((gn - bn) / delta) % 6);
    else if (max === gn) h = 60 * ((bn - rn) / delta + 2);
    else h = 60 * ((rn - gn) / delta + 4);
  }
  if (h < 0) h += 360;
  return { h, s: max === 0 ? 0 : delta / max, v: max };
}

/** By sextants of 60°; a hue of 360 falls in the last sextant and gives the colour of hue 0. */
export function hsvToRgb({ h, s, v }: Hsv): Rgb {
  const c = v * s;
  const sextant = Math.min(5, Math.floor(h / 60));
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = v - c;
  const [r, g, b] = [
    [c, x, 0],
    [x, c, 0],
    [0, c, x],
    [0, x, c],
    [x, 0, c],
    [c, 0, x],
  ][sextant];
  return { r: (r + m) * 255, g: (g + m) * 255, b: (b + m) * 255 };
}

export function hexToHsv(text: string): Hsv {
  return rgbToHsv(hexToRgb(text));
}

export function hsvToHex(hsv: Hsv): string {
  return rgbToHex(hsvToRgb(hsv));
}
