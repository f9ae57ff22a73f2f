import { Fragment, useCallback, useContext, useEffect, useRef, useState, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import type { BlockNoteEditor } from "@blocknote/core";
import { useI18n } from "../../../i18n";
import { codeLanguageLabel, PICKER_LANGUAGES, CODE_LANGUAGES } from "../../../content/codeLanguages";
import type { Node as PMNode } from "prosemirror-model";
import {
  codeLayoutVersion,
  drawnCodeBlocks,
  forEachMarkedCodeBlock,
  lineNumberIds,
  measureLinesAt,
  toggleLineNumbers,
  viewOf,
} from "./codeLineNumbers";
import { zoomOf } from "../../zoom";
import { PageReadOnlyContext } from "../../readOnlyPage";

/**
 * Where one code block's label and gutter go, in unzoomed pixels relative to the page column. Inside the zoomed
 * root this engine gives element and range boxes in the root's own (unzoomed) pixels already, so the distances
 * between them are taken as they are.
 */
interface OverlayEntry {
  id: string;
  language: string;
  lineNumbers: boolean;
  top: number;
  left: number;
  gutterLeft: number;
  gutterWidth: number;
  fontSize: number;
  lines: { top: number; height: number }[];
}

function readPixels(value: string, fallback: number): number {
  const parsed = parseFloat(value);
  return Number.isFinite(parsed) ? parsed : fallback;
}

function activeCodeBlock(editor: BlockNoteEditor<any, any, any>): string | null {
  try {
    const { block } = editor.getTextCursorPosition();
    return block.type === "codeBlock" ? block.id : null;
  } catch {
    return null;
  }
}

/**
 * What was measured of one code block, relative to its content element. A block whose node, size, zoom and
 * line-number switch are unchanged is laid out as before: only its place is read again, so a keystroke in
 * another block costs two box reads per code block and no line measurement.
 */
interface BlockShape {
  node: PMNode;
  width: number;
  height: number;
  zoom: number;
  lineNumbers: boolean;
  gutterWidth: number;
  fontSize: number;
  lines: { top: number; height: number }[];
}

function measure(
  editor: BlockNoteEditor<any, any, any>,
  host: HTMLElement,
  shapes: Map<string, BlockShape>,
): OverlayEntry[] {
  const view = viewOf(editor);
  if (view === null) return [];
  const column = host.getBoundingClientRect();
  // A new zoom lays every block out anew, though its boxes may keep their sizes.
  const zoom = zoomOf(host);
  const withNumbers = lineNumberIds(editor);
  const entries: OverlayEntry[] = [];
  const seen = new Set<string>();
  const drawn = drawnCodeBlocks(view);
  forEachMarkedCodeBlock(view.state, (node, pos, id) => {
    const blockElement = drawn.get(id);
    if (blockElement === undefined) return;
    const content = blockElement.querySelector<HTMLElement>('[data-content-type="codeBlock"]') ?? blockElement;
    const block = blockElement.getBoundingClientRect();
    const contentBox = content.getBoundingClientRect();
    const lineNumbers = withNumbers.has(id);
    let shape = shapes.get(id);
    if (
      shape === undefined ||
      shape.node !== node ||
      shape.width !== contentBox.width ||
      shape.height !== contentBox.height ||
      shape.zoom !== zoom ||
      shape.lineNumbers !== lineNumbers
    ) {
      const code = content.querySelector("code");
      shape = {
        node,
        width: contentBox.width,
        height: contentBox.height,
        zoom,
        lineNumbers,
        gutterWidth: readPixels(getComputedStyle(content).paddingLeft, 0),
        fontSize: code ? readPixels(getComputedStyle(code).fontSize, 12) : 12,
        lines: lineNumbers
          ? measureLinesAt(view, node, pos).map((line) => ({
              top: line.top - contentBox.top,
              height: line.bottom - line.top,
            }))
          : [],
      };
      shapes.set(id, shape);
    }
    seen.add(id);
    const contentTop = contentBox.top - column.top;
    entries.push({
      id,
      language: (node.attrs.language as string) || "text",
      lineNumbers,
      top: block.top - column.top,
      left: block.left - column.left,
      gutterLeft: contentBox.left - column.left,
      gutterWidth: shape.gutterWidth,
      fontSize: shape.fontSize,
      lines: shape.lines.map((line) => ({ top: contentTop + line.top, height: line.height })),
    });
  });
  for (const id of shapes.keys()) if (!seen.has(id)) shapes.delete(id);
  return entries;
}

function sameEntries(before: OverlayEntry[], after: OverlayEntry[]): boolean {
  return (
    before.length === after.length &&
    before.every((entry, index) => {
      const other = after[index];
      return (
        entry.id === other.id &&
        entry.language === other.language &&
        entry.lineNumbers === other.lineNumbers &&
        entry.top === other.top &&
        entry.left === other.left &&
        entry.gutterLeft === other.gutterLeft &&
        entry.gutterWidth === other.gutterWidth &&
        entry.fontSize === other.fontSize &&
        entry.lines.length === other.lines.length &&
        entry.lines.every((line, i) => line.top === other.lines[i].top && line.height === other.lines[i].height)
      );
    })
  );
}

// Overlay buttons never take the focus, so the text cursor stays where it was in the code.
const keepFocus = (event: MouseEvent) => event.preventDefault();

/** The language label and picker, the line-number switch and the gutter of every code block of the page. */
export function CodeBlockOverlay({
  editor,
  onLineNumbersChange,
}: {
  editor: BlockNoteEditor<any, any, any>;
  onLineNumbersChange: (ids: string[]) => void;
}) {
  const { t } = useI18n();
  const [host, setHost] = useState<HTMLElement | null>(null);
  const [entries, setEntries] = useState<OverlayEntry[]>([]);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [openId, setOpenId] = useState<string | null>(null);
  const readOnly = useContext(PageReadOnlyContext);
  const frame = useRef(0);
  const shapes = useRef(new Map<string, BlockShape>());
  // The layout version of the document the overlay was last measured on.
  const measuredLayout = useRef(-1);

  const measureNow = useCallback(() => {
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    measuredLayout.current = codeLayoutVersion(editor);
    const column = viewOf(editor)?.dom.closest<HTMLElement>(".editor-wrap") ?? null;
    setHost(column);
    const measured = column ? measure(editor, column, shapes.current) : [];
    // Unchanged places leave the overlay as it is drawn.
    setEntries((shown) => (sameEntries(shown, measured) ? shown : measured));
    setActiveId(activeCodeBlock(editor));
  }, [editor]);

  useEffect(() => {
    // However many changes arrive, the layout is read once, in the next frame.
    const schedule = () => {
      cancelAnimationFrame(frame.current);
      frame.current = requestAnimationFrame(measureNow);
    };
    schedule();
    // Typing in a block of text moves code blocks only when that block grows or shrinks, which the observer
    // of the page's size sees; such a keystroke reads no layout here.
    const offChange = editor.onChange(() => {
      if (codeLayoutVersion(editor) !== measuredLayout.current) schedule();
    });
    const offSelection = editor.onSelectionChange(() => setActiveId(activeCodeBlock(editor)));
    window.addEventListener("resize", schedule);
    const view = viewOf(editor);
    const column = view?.dom.closest(".editor-wrap");
    const observer = new ResizeObserver(schedule);
    if (column) observer.observe(column);
    if (view) observer.observe(view.dom);
    return () => {
      cancelAnimationFrame(frame.current);
      offChange?.();
      offSelection?.();
      window.removeEventListener("resize", schedule);
      observer.disconnect();
    };
  }, [editor, measureNow]);

  if (host === null || entries.length === 0) return null;

  const switchLineNumbers = (id: string) => {
    onLineNumbersChange(toggleLineNumbers(editor, id));
    measureNow();
  };
  const pickLanguage = (id: string, language: string) => {
    editor.updateBlock(id, { props: { language } });
    setOpenId(null);
    measureNow();
  };

  return createPortal(
    entries.map((entry) => {
      const open = openId === entry.id;
      const classes = ["code-lang", activeId === entry.id && "active", open && "open"].filter(Boolean).join(" ");
      return (
        <Fragment key={entry.id}>
          {entry.lineNumbers && entry.lines.length > 0 && (
            <div
              className="code-gutter"
              style={{ top: 0, left: entry.gutterLeft, width: entry.gutterWidth, fontSize: entry.fontSize }}
            >
              {entry.lines.map((line, index) => (
                <div key={index} style={{ top: line.top, height: line.height, lineHeight: `${line.height}px` }}>
                  {index + 1}
                </div>
              ))}
            </div>
          )}
          <div className={classes} style={{ top: entry.top + 5, left: entry.left + 10 }}>
            <button
              type="button"
              className="code-lang-trigger"
              disabled={readOnly}
              onMouseDown={keepFocus}
              onClick={() => setOpenId(open ? null : entry.id)}
            >
              {codeLanguageLabel(entry.language)}
              <span className="code-lang-caret">▾</span>
            </button>
            <button
              type="button"
              className={entry.lineNumbers ? "code-ln-btn on" : "code-ln-btn"}
              title={t(entry.lineNumbers ? "code.hideLineNumbers" : "code.showLineNumbers")}
              onMouseDown={keepFocus}
              onClick={() => switchLineNumbers(entry.id)}
            >
              #
            </button>
            {open && (
              <>
                <div className="code-lang-backdrop" onMouseDown={keepFocus} onClick={() => setOpenId(null)} />
                <div className="code-lang-menu">
                  {PICKER_LANGUAGES.map((id) => (
                    <button
                      key={id}
                      type="button"
                      className={id === entry.language ? "code-lang-opt active" : "code-lang-opt"}
                      onMouseDown={keepFocus}
                      onClick={() => pickLanguage(entry.id, id)}
                    >
                      {CODE_LANGUAGES[id].name}
                    </button>
                  ))}
                </div>
              </>
            )}
          </div>
        </Fragment>
      );
    }),
    host,
  );
}
