// The question whether pasted Markdown-looking text keeps its formatting. Escape anywhere in the window and
// a click on the backdrop close it without pasting. The panel keeps inside the window at every zoom by the
// same limits as the confirm dialog's.
import { useEffect } from "react";
import { useI18n } from "../i18n";
import { useLatest } from "../hooks/useLatest";
import { Button } from "../components/ui/button";

export interface PastePromptProps {
  onPlain: () => void;
  onMarkdown: () => void;
  onClose: () => void;
}

export function PastePrompt(props: PastePromptProps) {
  const { t } = useI18n();
  const onClose = useLatest(props.onClose);

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose.current();
    };
    window.addEventListener("keydown", key);
    return () => window.removeEventListener("keydown", key);
  }, [onClose]);

  const choose = (action: () => void) => () => {
    props.onClose();
    action();
  };

  return (
    <div
      className="paste-prompt fixed inset-0 z-70 flex items-center justify-center bg-black/60"
      onClick={props.onClose}
    >
      <div
        role="dialog"
        aria-label={t("editor.pasteTitle")}
        className="paste-prompt-panel w-[360px] max-w-[calc(100vw-48px)] max-h-[calc(100vh-48px)] overflow-auto rounded-lg border border-border bg-popover p-4 text-popover-foreground shadow-lg"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 className="font-semibold">{t("editor.pasteTitle")}</h2>
        <p className="mt-2 text-sm text-muted-foreground">{t("editor.pasteBody")}</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button className="paste-plain" variant="outline" size="sm" onClick={choose(props.onPlain)}>
            {t("editor.pastePlain")}
          </Button>
          <Button className="paste-markdown" size="sm" onClick={choose(props.onMarkdown)}>
            {t("editor.pasteMarkdown")}
          </Button>
        </div>
        <p className="mt-2 text-right text-xs text-muted-foreground">{t("editor.pasteHint")}</p>
      </div>
    </div>
  );
}
