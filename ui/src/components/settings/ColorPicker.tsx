import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { STRICT_HEX, hexToHsv, hsvToHex, type Hsv } from "./colorMath";

export interface ColorPickerProps {
  /** "#" and six hexadecimal digits. */
  value: string;
  /** Receives "#" and six lower-case hexadecimal digits. */
  onChange: (color: string) => void;
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}

// Inside the zoomed root element boxes count in its own units while pointer positions count in the
// window's, so a pointer position is divided by the zoom before it is compared with a box.
function zoomOf(element: Element): number {
  const zoom = Number.parseFloat(getComputedStyle(element).getPropertyValue("--zoom"));
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

/** Where the pointer is within the element's current box, each coordinate as 0..1. */
function pointerFraction(element: Element, event: PointerEvent | ReactPointerEvent): { x: number; y: number } {
  const box = element.getBoundingClientRect();
  const zoom = zoomOf(element);
  return {
    x: clamp01((event.clientX / zoom - box.left) / box.width),
    y: clamp01((event.clientY / zoom - box.top) / box.height),
  };
}

/**
 * Follows the pointer from a press on an element through every move anywhere in the window until the
 * button is released, so a drag keeps working when it leaves the element.
 */
function useWindowDrag(onPoint: (element: Element, event: PointerEvent | ReactPointerEvent) => void) {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);
  return (event: ReactPointerEvent<HTMLElement>) => {
    event.preventDefault();
    const element = event.currentTarget;
    onPoint(element, event);
    stop.current?.();
    const move = (moved: PointerEvent) => onPoint(element, moved);
    const up = () => stop.current?.();
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", up);
    stop.current = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", up);
      stop.current = null;
    };
  };
}

/** A saturation and value field, a hue bar and a hex field over one colour. */
export function ColorPicker({ value, onChange }: ColorPickerProps) {
  const [hsv, setHsv] = useState<Hsv>(() => hexToHsv(value));
  const [hexText, setHexText] = useState(value);
  const hsvRef = useRef(hsv);
  hsvRef.current = hsv;
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  // A colour from outside replaces h, s and v only when it is another colour: black, white and greys
  // carry no hue, and the one on the bar is kept for them.
  useEffect(() => {
    if (hsvToHex(hsvRef.current) !== value.toLowerCase()) setHsv(hexToHsv(value));
    setHexText(value);
  }, [value]);

  const report = (next: Hsv) => {
    setHsv(next);
    hsvRef.current = next;
    onChangeRef.current(hsvToHex(next));
  };

  const dragField = useWindowDrag((element, event) => {
    const point = pointerFraction(element, event);
    report({ ...hsvRef.current, s: point.x, v: 1 - point.y });
  });
  const dragHue = useWindowDrag((element, event) => {
    report({ ...hsvRef.current, h: pointerFraction(element, event).x * 360 });
  });

  const typeHex = (text: string) => {
    setHexText(text);
    if (STRICT_HEX.test(text)) report(hexToHsv(text));
  };

  const pureHue = hsvToHex({ h: hsv.h, s: 1, v: 1 });
  return (
    <div className="color-picker">
      <div
        className="cp-sv"
        style={{
          background: `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, ${pureHue})`,
        }}
        onPointerDown={dragField}
      >
        <span className="cp-thumb" style={{ left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%` }} />
      </div>
      <div className="cp-hue" onPointerDown={dragHue}>
        <span className="cp-thumb hue" style={{ left: `${(hsv.h / 360) * 100}%`, background: pureHue }} />
      </div>
      <div className="cp-row">
        <span className="cp-preview" style={{ background: value }} />
        <input
          className="cp-hex"
          value={hexText}
          spellCheck={false}
          onChange={(event) => typeHex(event.target.value)}
        />
      </div>
    </div>
  );
}
