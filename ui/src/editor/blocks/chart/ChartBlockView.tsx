import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { BlockNoteEditor } from "@blocknote/core";
import { Minus, Plus } from "lucide-react";
import { useI18n } from "../../../i18n";
import type * as ChartRuntime from "./chartRuntime";
import {
  applyChartEdit,
  cellText,
  CHART_TYPE_OPTIONS,
  DEFAULT_CHART_JSON,
  readChartSpec,
  type ChartEdit,
  type ChartSpec,
} from "../../../content/chartSpec";
import { drawInTurn, useNearView } from "../nearView";
import { useEventBarrier, useThemeTick, VisualEditButton } from "../visualParts";
import { errorText } from "../../../lib/errorText";
import { useLatest } from "../../../hooks/useLatest";

let runtimeLoad: Promise<typeof ChartRuntime> | null = null;

/** The chart module with ECharts, loaded at the first chart and shared by all of them. */
export function loadChartRuntime(): Promise<typeof ChartRuntime> {
  runtimeLoad ??= import("./chartRuntime");
  return runtimeLoad;
}

export interface ChartBlock {
  id: string;
  props: { spec: string };
}

type ChartEditor = Pick<BlockNoteEditor<any, any, any>, "updateBlock" | "getBlock">;

interface ChartSize {
  width: number;
  height: number;
}

function shownSpec(text: string): ChartSpec {
  return readChartSpec(text) ?? readChartSpec(DEFAULT_CHART_JSON)!;
}

/**
 * A chart with its table editor. Every edit stores the whole spec; a cell's typing is stored once it settles or
 * the cell loses the focus, so a key never waits for the chart or the page.
 */
export function ChartBlockView({ block, editor }: { block: ChartBlock; editor: ChartEditor }) {
  const { t } = useI18n();
  const spec = shownSpec(block.props.spec);
  const specJson = JSON.stringify(spec);
  const [open, setOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const themeTick = useThemeTick();
  const hostRef = useRef<HTMLDivElement | null>(null);
  const chartRef = useRef<ChartRuntime.Chart | null>(null);
  const [visual, setVisual] = useState<HTMLDivElement | null>(null);
  const near = useNearView(visual);
  // The host's size as the resize observer last gave it: ECharts is told it, so that it never measures the host
  // itself, which would lay out the whole page first.
  const sizeRef = useRef<ChartSize | null>(null);
  const [sized, setSized] = useState(false);

  // biome-ignore lint/correctness/useExhaustiveDependencies: themeTick redraws the chart in the new theme.
  useEffect(() => {
    if (!near || !sized) return;
    let wanted = true;
    // Changes within one frame draw once, with the last of them.
    const frame = requestAnimationFrame(() => {
      drawInTurn(visual, async () => {
        const runtime = await loadChartRuntime();
        const host = hostRef.current;
        const size = sizeRef.current;
        if (!wanted || !host || !size) return;
        chartRef.current ??= runtime.initChart(host, size);
        chartRef.current.setOption(runtime.buildOption(JSON.parse(specJson) as ChartSpec), { notMerge: true });
        setError(null);
      }).catch((failure: unknown) => {
        if (wanted) setError(errorText(failure));
      });
    });
    return () => {
      wanted = false;
      cancelAnimationFrame(frame);
    };
  }, [specJson, themeTick, near, sized, visual]);

  useEffect(() => {
    // ECharts loads while the page is drawn, before the first chart's turn; a failure shows there.
    loadChartRuntime().catch(() => undefined);
    const host = hostRef.current;
    if (!host) return;
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1].contentRect;
      sizeRef.current = { width: box.width, height: box.height };
      chartRef.current?.resize(sizeRef.current);
      setSized(true);
    });
    observer.observe(host);
    return () => {
      observer.disconnect();
      chartRef.current?.dispose();
      chartRef.current = null;
    };
  }, []);

  const edit = (change: ChartEdit) => {
    // The block as stored now, not as last drawn: two edits within one render both count.
    const current = editor.getBlock(block.id) as ChartBlock | undefined;
    const base = current ? shownSpec(current.props.spec) : spec;
    editor.updateBlock(block.id, { props: { spec: JSON.stringify(applyChartEdit(base, change)) } });
  };

  // Typing in the table never reaches the editor, and neither do presses on its chips and fields, which
  // would otherwise select the block and take the focus from the table.
  const panelRef = useEventBarrier(["keydown", "keyup", "keypress", "mousedown"]);

  const columns = spec.data.columns;
  const rows = spec.data.rows.map((row) => (Array.isArray(row) ? row : []));
  const options = spec.options ?? {};
  const seriesColumns = columns.slice(1).map(cellText);
  const valueColumn =
    options.valueColumn !== undefined && seriesColumns.includes(options.valueColumn)
      ? options.valueColumn
      : seriesColumns[0];

  return (
    <div className="lv-visual" data-visual="chart" contentEditable={false} ref={setVisual}>
      <div className="lv-visual-stage">
        <VisualEditButton
          editing={open}
          title={open ? t("visuals.closeEditor") : t("visuals.editChart")}
          onClick={() => setOpen(!open)}
        />
        <div className="lv-chart-host" ref={hostRef} />
        {error !== null && <div className="lv-visual-error">{error}</div>}
      </div>
      {open && (
        <div className="lv-visual-panel" ref={panelRef}>
          <div className="lv-visual-toolbar">
            <span className="lv-visual-toolbar-label">{t("visuals.type")}</span>
            {CHART_TYPE_OPTIONS.map((option) => (
              <button
                key={option.type}
                type="button"
                className={option.type === spec.type ? "lv-visual-chip primary" : "lv-visual-chip"}
                data-chart-type={option.type}
                onClick={() => edit({ kind: "type", type: option.type })}
              >
                {t(option.labelKey)}
              </button>
            ))}
            <span className="lv-visual-toolbar-gap" />
            <label className="lv-visual-check">
              <input
                type="checkbox"
                data-option="legend"
                checked={options.legend !== false}
                onChange={(event) => edit({ kind: "legend", on: event.target.checked })}
              />
              {t("visuals.legend")}
            </label>
            {(spec.type === "bar" || spec.type === "area") && (
              <label className="lv-visual-check">
                <input
                  type="checkbox"
                  data-option="stacked"
                  checked={options.stacked === true}
                  onChange={(event) => edit({ kind: "stacked", on: event.target.checked })}
                />
                {t("visuals.stacked")}
              </label>
            )}
          </div>
          {spec.type === "pie" && columns.length > 2 && (
            <div className="lv-visual-toolbar">
              <span className="lv-visual-toolbar-label">{t("visuals.values")}</span>
              {seriesColumns.map((name, index) => (
                <button
                  key={index}
                  type="button"
                  className={name === valueColumn ? "lv-visual-chip primary" : "lv-visual-chip"}
                  data-value-column={name}
                  onClick={() => edit({ kind: "valueColumn", name })}
                >
                  {name}
                </button>
              ))}
            </div>
          )}
          {spec.type === "scatter" && (
            <p className="lv-visual-hint">{t("visuals.scatterHint", { column: seriesColumns[0] ?? "…" })}</p>
          )}
          <div className="lv-chart-tablewrap">
            <table className="lv-chart-table">
              <thead>
                <tr>
                  {columns.map((column, index) => (
                    <th key={index}>
                      <CellField
                        value={cellText(column)}
                        inputMode="text"
                        onText={(text) => edit({ kind: "columnName", column: index, text })}
                      />
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {rows.map((row, rowIndex) => (
                  <tr key={rowIndex}>
                    {columns.map((_, columnIndex) => (
                      <td key={columnIndex}>
                        <CellField
                          value={cellText(row[columnIndex])}
                          inputMode={columnIndex === 0 ? "text" : "decimal"}
                          onText={(text) => edit({ kind: "cell", row: rowIndex, column: columnIndex, text })}
                        />
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div className="lv-visual-toolbar">
            <span className="lv-visual-toolbar-label">{t("visuals.rows")}</span>
            <ToolChip
              title={t("visuals.addRow")}
              action="add-row"
              onClick={() => edit({ kind: "addRow" })}
              icon="plus"
            />
            <ToolChip
              title={t("visuals.removeLastRow")}
              action="remove-row"
              onClick={() => edit({ kind: "removeLastRow" })}
              icon="minus"
            />
            <span className="lv-visual-toolbar-label lv-visual-series-label">{t("visuals.series")}</span>
            <ToolChip
              title={t("visuals.addSeries")}
              action="add-series"
              onClick={() => edit({ kind: "addSeries" })}
              icon="plus"
            />
            <ToolChip
              title={t("visuals.removeLastSeries")}
              action="remove-series"
              onClick={() => edit({ kind: "removeLastSeries" })}
              icon="minus"
            />
            <span className="lv-visual-toolbar-gap" />
            <button type="button" className="lv-visual-chip primary" onClick={() => setOpen(false)}>
              {t("visuals.done")}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

function ToolChip(props: { title: string; action: string; icon: "plus" | "minus"; onClick: () => void }) {
  return (
    <button
      type="button"
      className="lv-visual-chip"
      title={props.title}
      aria-label={props.title}
      data-action={props.action}
      onClick={props.onClick}
    >
      {props.icon === "plus" ? <Plus size={14} /> : <Minus size={14} />}
    </button>
  );
}

/** How long a cell's typing rests before it is stored. */
const CELL_SETTLE_MS = 400;

// While the field has the focus its text is its own: the keys change only it, and the text is handed on once
// the typing rests, when the field loses the focus, and when it goes. Storing and drawing on every key let a
// busy page fall behind the keys, and a stored value arriving late put back an older text. A change that
// comes from elsewhere (undo, another edit) replaces the text while the field is not being typed in.
function CellField(props: { value: string; inputMode: "text" | "decimal"; onText: (text: string) => void }) {
  const [text, setText] = useState(props.value);
  const focused = useRef(false);
  const unsaved = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const onText = useLatest(props.onText);
  const value = useLatest(props.value);

  useEffect(() => {
    if (!focused.current) setText(props.value);
  }, [props.value]);

  const handOn = useRef(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    const typed = unsaved.current;
    unsaved.current = null;
    if (typed === null) return;
    try {
      onText.current(typed);
    } catch {
      // The editor went first (its page closed): there is no block left to store the text in.
    }
  }).current;
  // Before the editor's own closing save, which runs among the later effects.
  useLayoutEffect(() => handOn, [handOn]);

  return (
    <input
      type="text"
      value={text}
      inputMode={props.inputMode}
      spellCheck={false}
      onFocus={() => {
        focused.current = true;
      }}
      onBlur={() => {
        focused.current = false;
        if (unsaved.current !== null) handOn();
        else setText(value.current);
      }}
      onChange={(event) => {
        setText(event.target.value);
        unsaved.current = event.target.value;
        if (timer.current !== null) clearTimeout(timer.current);
        timer.current = setTimeout(handOn, CELL_SETTLE_MS);
      }}
    />
  );
}
