import { type RefObject, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { BlockNoteEditor } from "@blocknote/core";
import { useLatest } from "../../../hooks/useLatest";
import { useI18n } from "../../../i18n";
import { DEFAULT_DIAGRAM_SOURCE, DIAGRAM_TEMPLATES, sourceRows } from "../../../content/diagramTemplates";
import { renderDiagram } from "./renderDiagram";
import { drawInTurn, useNearView } from "../nearView";
import { firstErrorLine, useEventBarrier, useThemeTick, VisualEditButton } from "../visualParts";

export interface DiagramBlock {
  id: string;
  props: { source: string };
}

// The view reaches the editor only to store a committed source.
type DiagramEditor = Pick<BlockNoteEditor<any, any, any>, "updateBlock">;

const EDIT_DEBOUNCE_MS = 300;

// The drawn SVG's own rules, for every diagram's shadow root: the page's stylesheet does not reach into it.
let svgSheet: CSSStyleSheet | null = null;

function diagramSheet(): CSSStyleSheet {
  if (svgSheet === null) {
    svgSheet = new CSSStyleSheet();
    svgSheet.replaceSync("svg { max-width: 100%; height: auto; }");
  }
  return svgSheet;
}

/**
 * The diagram's SVG in a shadow root of its own. Mermaid's SVG carries a stylesheet of its own; in the page's
 * scope every element of the page would be matched against the rules of every diagram, at each keystroke
 * anywhere, and adding or replacing a drawing would restyle the whole page.
 */
function DiagramSvg({ markup }: { markup: string }) {
  const hostRef = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const host = hostRef.current;
    if (host === null) return;
    let root = host.shadowRoot;
    if (root === null) {
      root = host.attachShadow({ mode: "open" });
      root.adoptedStyleSheets = [diagramSheet()];
    }
    // Drawn at the strict level with labels as text: nothing in the markup runs script or becomes a control.
    root.innerHTML = markup;
  }, [markup]);
  return <div className="lv-visual-svg" ref={hostRef} />;
}

/** The closest ancestor that scrolls vertically, or null. */
function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at !== null; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if ((overflowY === "auto" || overflowY === "scroll") && at.scrollHeight > at.clientHeight) return at;
  }
  return null;
}

/**
 * While the source box holds the focus, the page moves by as much as the drawing above it grows or shrinks, so
 * that the box, and the caret in it, stay where they are on screen as the user types (the engine does no scroll
 * anchoring of its own); and a box that grows past the bottom of the view, a line at a time, is brought back
 * into it, as far as its top stays in view.
 */
function useSourceKeptInView(stage: HTMLElement | null, source: RefObject<HTMLTextAreaElement | null>, on: boolean) {
  useEffect(() => {
    const box = source.current;
    if (!on || stage === null || box === null) return;
    let height = stage.getBoundingClientRect().height;
    const observer = new ResizeObserver(() => {
      const next = stage.getBoundingClientRect().height;
      const grown = next - height;
      height = next;
      const scroller = scrollingAncestor(stage);
      if (document.activeElement !== box || scroller === null) return;
      scroller.scrollTop += grown;
      // Boxes inside the zoomed root and the scroll offset of an element in it count in the same pixels.
      const view = scroller.getBoundingClientRect();
      const shown = box.getBoundingClientRect();
      if (shown.bottom > view.bottom) scroller.scrollTop += Math.min(shown.bottom - view.bottom, shown.top - view.top);
      else if (shown.top < view.top) scroller.scrollTop -= view.top - shown.top;
    });
    observer.observe(stage);
    observer.observe(box);
    return () => observer.disconnect();
  }, [stage, source, on]);
}

/** A diagram drawn from its stored source, with a panel that edits a working copy until it is committed. */
export function DiagramBlockView({ block, editor }: { block: DiagramBlock; editor: DiagramEditor }) {
  const { t } = useI18n();
  const stored = block.props.source;
  const [editing, setEditing] = useState(false);
  const [working, setWorking] = useState(stored);
  const [svg, setSvg] = useState("");
  const [error, setError] = useState<string | null>(null);
  const themeTick = useThemeTick();
  const shown = editing ? working : stored || DEFAULT_DIAGRAM_SOURCE;
  const [visual, setVisual] = useState<HTMLDivElement | null>(null);
  const near = useNearView(visual);

  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // biome-ignore lint/correctness/useExhaustiveDependencies: themeTick redraws the diagram in the new theme.
  useEffect(() => {
    if (!near) return;
    // The host draws in a process of its own, so a diagram waits for no other drawing there; only showing the
    // drawn SVG takes a turn on the window's thread. Each that finishes while the view lives is shown, the last
    // one stays.
    const draw = () =>
      renderDiagram(shown)
        .then((markup) => drawInTurn(visual, () => markup))
        .then(
          (markup) => {
            if (!alive.current) return;
            setSvg(markup);
            setError(null);
          },
          (failure: unknown) => {
            if (alive.current) setError(firstErrorLine(failure));
          },
        );
    if (!editing) {
      void draw();
      return;
    }
    const timer = setTimeout(draw, EDIT_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [shown, editing, themeTick, near, visual]);

  const commit = () => {
    if (working !== stored) editor.updateBlock(block.id, { props: { source: working } });
    setEditing(false);
  };
  const commitRef = useLatest(commit);

  const startEditing = () => {
    setWorking(stored);
    setEditing(true);
  };

  const sourceRef = useRef<HTMLTextAreaElement | null>(null);
  const [stage, setStage] = useState<HTMLDivElement | null>(null);
  useSourceKeptInView(stage, sourceRef, editing);
  useEffect(() => {
    if (!editing) return;
    const frame = requestAnimationFrame(() => {
      const box = sourceRef.current;
      if (!box) return;
      box.focus();
      box.setSelectionRange(box.value.length, box.value.length);
    });
    return () => cancelAnimationFrame(frame);
  }, [editing]);

  // Clicks in the panel stay in the panel, so the editor does not take the selection away from the box.
  const panelRef = useEventBarrier(["mousedown"]);
  // Typing in the box never reaches the editor: no slash menu, no block shortcuts.
  const keysRef = useEventBarrier(["keydown", "keyup", "keypress"], (event) => {
    if (event.type === "keydown" && (event as KeyboardEvent).key === "Escape") {
      event.preventDefault();
      commitRef.current();
    }
  });

  const sourceBoxRef = useCallback(
    (element: HTMLTextAreaElement | null) => {
      sourceRef.current = element;
      return keysRef(element);
    },
    [keysRef],
  );

  return (
    <div className="lv-visual" data-visual="diagram" contentEditable={false} ref={setVisual}>
      <div className="lv-visual-stage" ref={setStage}>
        <VisualEditButton
          editing={editing}
          title={editing ? t("visuals.closeEditor") : t("visuals.editDiagram")}
          onClick={editing ? commit : startEditing}
        />
        {svg !== "" ? (
          <DiagramSvg markup={svg} />
        ) : (
          <div className="lv-visual-loading">{error === null ? t("visuals.rendering") : ""}</div>
        )}
        {error !== null && <div className="lv-visual-error">{error}</div>}
      </div>
      {editing && (
        <div className="lv-visual-panel" ref={panelRef}>
          <div className="lv-visual-toolbar">
            <span className="lv-visual-toolbar-label">{t("visuals.template")}</span>
            {DIAGRAM_TEMPLATES.map((template) => (
              <button
                key={template.key}
                type="button"
                className="lv-visual-chip"
                data-template={template.key}
                onClick={() => setWorking(template.source)}
              >
                {t(template.labelKey)}
              </button>
            ))}
          </div>
          <textarea
            ref={sourceBoxRef}
            className="lv-visual-source"
            spellCheck={false}
            rows={sourceRows(working)}
            value={working}
            onChange={(event) => setWorking(event.target.value)}
          />
          <div className="lv-visual-panel-actions">
            <button type="button" className="lv-visual-chip primary" onClick={commit}>
              {t("visuals.done")}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
