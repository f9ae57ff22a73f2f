import { Fragment, useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import type { BlockNoteEditor } from "@blocknote/core";
import { useI18n } from "../../../i18n";
import { codeLanguageLabel, PICKER_LANGUAGES, CODE_LANGUAGES } from "../../../content/codeLanguages";
import {
  forEachCodeBlock,
  lineNumberIds,
  measureCodeLines,
  toggleLineNumbers,
  viewOf,
  zoomOf,
} from "./codeLineNumbers";

/** Where one code block's label and gutter go, in unzoomed pixels relative to the page column. */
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

function measure(editor: BlockNoteEditor<any, any, any>, host: HTMLElement): OverlayEntry[] {
  const view = viewOf(editor);
  if (view === null) return [];
  const column = host.getBoundingClientRect();
  const zoom = zoomOf(host);
  const withNumbers = lineNumberIds(editor);
  const entries: OverlayEntry[] = [];
  forEachCodeBlock(view.state.doc, (node, _pos, id) => {
    const blockElement = view.dom.querySelector(`[data-id="${CSS.escape(id)}"]`);
    if (blockElement === null) return;
    const content = blockElement.querySelector<HTMLElement>('[data-content-type="codeBlock"]') ?? blockElement;
    const block = blockElement.getBoundingClientRect();
    const contentBox = content.getBoundingClientRect();
    const code = content.querySelector("code");
    const lineNumbers = withNumbers.has(id);
    entries.push({
      id,
      language: (node.attrs.language as string) || "text",
      lineNumbers,
      top: (block.top - column.top) / zoom,
      left: (block.left - column.left) / zoom,
      gutterLeft: (contentBox.left - column.left) / zoom,
      gutterWidth: readPixels(getComputedStyle(content).paddingLeft, 0),
      fontSize: code ? readPixels(getComputedStyle(code).fontSize, 12) : 12,
      lines: lineNumbers
        ? measureCodeLines(editor, id).map((line) => ({
            top: (line.top - column.top) / zoom,
            height: (line.bottom - line.top) / zoom,
          }))
        : [],
    });
  });
  return entries;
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
  const frame = useRef(0);

  const measureNow = useCallback(() => {
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    const column = viewOf(editor)?.dom.closest<HTMLElement>(".editor-wrap") ?? null;
    setHost(column);
    setEntries(column ? measure(editor, column) : []);
    setActiveId(activeCodeBlock(editor));
  }, [editor]);

  useEffect(() => {
    // However many changes arrive, the layout is read once, in the next frame.
    const schedule = () => {
      cancelAnimationFrame(frame.current);
      frame.current = requestAnimationFrame(measureNow);
    };
    schedule();
    const offChange = editor.onChange(schedule);
    const offSelection = editor.onSelectionChange(schedule);
    window.addEventListener("resize", schedule);
    const column = viewOf(editor)?.dom.closest(".editor-wrap");
    const observer = new ResizeObserver(schedule);
    if (column) observer.observe(column);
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
