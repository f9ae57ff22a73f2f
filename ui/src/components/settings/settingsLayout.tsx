// The small layout parts the settings dialog is built from; AboutTab receives SettingSection and
// SettingRow as its Section and Row.
import type { ReactNode } from "react";
import { Button } from "../ui";

export interface ShownOption<V> {
  v: V;
  /** The text shown on the button. */
  label: string;
}

export interface OptionButtonsProps<V> {
  options: readonly ShownOption<V>[];
  value: V;
  onPick: (value: V) => void;
  disabled?: boolean;
  render?: (option: ShownOption<V>) => ReactNode;
}

/** One small button per option; the picked one is filled. */
export function OptionButtons<V extends string | number>(props: OptionButtonsProps<V>) {
  return (
    <div className="option-buttons flex flex-wrap gap-1.5">
      {props.options.map((option) => (
        <Button
          key={option.v}
          size="xs"
          variant={option.v === props.value ? "default" : "outline"}
          disabled={props.disabled}
          aria-pressed={option.v === props.value}
          data-value={option.v}
          onClick={() => props.onPick(option.v)}
        >
          {props.render ? props.render(option) : option.label}
        </Button>
      ))}
    </div>
  );
}

export interface SettingRowProps {
  label: ReactNode;
  children: ReactNode;
}

export function SettingRow(props: SettingRowProps) {
  return (
    <div className="setting-row flex items-center justify-between gap-4 py-1.5">
      <span className="setting-row-label shrink-0 text-[13px] text-muted-foreground">{props.label}</span>
      {props.children}
    </div>
  );
}

export function SettingHint({ children }: { children: ReactNode }) {
  return <p className="setting-hint text-xs leading-relaxed text-muted-foreground/80">{children}</p>;
}

export interface SettingSectionProps {
  title: ReactNode;
  children: ReactNode;
}

export function SettingSection(props: SettingSectionProps) {
  return (
    <section className="setting-section mb-2.5 flex flex-col gap-2 rounded-lg border bg-muted/40 p-3.5 last:mb-0">
      <h3 className="text-[13px] font-semibold">{props.title}</h3>
      {props.children}
    </section>
  );
}
