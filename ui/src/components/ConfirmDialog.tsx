import { useEffect, useRef } from "react";
import { useDismiss } from "../hooks/useDismiss";
import { useI18n } from "../i18n";
import { Button } from "./ui";

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirmLabel: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

/**
 * A modal question; the confirm button takes the focus so Enter confirms, Escape cancels. The panel's limits
 * keep it inside the window at every zoom: viewport units inside the zoomed root are divided by the zoom
 * already, and pixels grow with it where rem would follow the unzoomed document.
 */
export function ConfirmDialog(props: ConfirmDialogProps) {
  const { t } = useI18n();
  const confirmRef = useRef<HTMLButtonElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  useDismiss(boxRef, props.onCancel);

  useEffect(() => confirmRef.current?.focus(), []);

  return (
    <div className="confirm-overlay fixed inset-0 z-50 flex items-center justify-center bg-black/60">
      <div
        ref={boxRef}
        role="alertdialog"
        aria-label={props.title}
        className="confirm-dialog w-[380px] max-w-[calc(100vw-48px)] max-h-[calc(100vh-48px)] overflow-auto rounded-lg border border-border bg-background p-5 shadow-xl"
      >
        <h2 className="mb-2 font-semibold">{props.title}</h2>
        <p className="mb-4 whitespace-pre-line text-sm leading-relaxed text-muted-foreground">{props.message}</p>
        <div className="flex justify-end gap-2">
          <Button variant="outline" className="confirm-cancel" onClick={props.onCancel}>
            {t("common.cancel")}
          </Button>
          <Button
            ref={confirmRef}
            variant={props.danger ? "destructive" : "default"}
            className="confirm-ok"
            onClick={props.onConfirm}
          >
            {props.confirmLabel}
          </Button>
        </div>
      </div>
    </div>
  );
}
