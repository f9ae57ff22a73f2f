import { useEffect, useRef } from "react";
import { useI18n } from "../../i18n";
import { PAGE_ICONS } from "./headerRules";

export interface EmojiPickerProps {
  onPick: (emoji: string) => void;
  onRemove: () => void;
  onClose: () => void;
}

/** The popover in which a page icon is chosen from PAGE_ICONS; Escape or a click outside closes it. */
export function EmojiPicker(props: EmojiPickerProps) {
  const { t } = useI18n();
  const popRef = useRef<HTMLDivElement>(null);
  const onClose = useRef(props.onClose);
  onClose.current = props.onClose;

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose.current();
    };
    const press = (event: MouseEvent) => {
      if (event.target instanceof Node && popRef.current?.contains(event.target)) return;
      onClose.current();
    };
    window.addEventListener("keydown", key);
    // The click that opened the picker is still on its way up; listening only after it has finished
    // keeps that click from closing the picker at once.
    const timer = window.setTimeout(() => window.addEventListener("click", press), 0);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener("keydown", key);
      window.removeEventListener("click", press);
    };
  }, []);

  return (
    <div
      ref={popRef}
      className="emoji-pop absolute top-full left-0 z-40 mt-1.5 w-[296px] rounded-md border border-border bg-popover p-2 text-popover-foreground shadow-md"
    >
      <div className="emoji-grid grid grid-cols-8 gap-0.5">
        {PAGE_ICONS.map((emoji) => (
          <button
            key={emoji}
            type="button"
            className="emoji-btn rounded-sm py-1 text-[18px] leading-none hover:bg-muted"
            onClick={() => {
              props.onPick(emoji);
              props.onClose();
            }}
          >
            {emoji}
          </button>
        ))}
      </div>
      <button
        type="button"
        className="emoji-remove mt-2 w-full rounded-sm py-1 text-[11px] font-medium text-muted-foreground hover:text-destructive"
        onClick={() => {
          props.onRemove();
          props.onClose();
        }}
      >
        {t("emoji.removeIcon")}
      </button>
    </div>
  );
}
