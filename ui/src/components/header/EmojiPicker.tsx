import { useRef } from "react";
import { useDismiss } from "../../hooks/useDismiss";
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
  useDismiss(popRef, props.onClose, "click");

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
