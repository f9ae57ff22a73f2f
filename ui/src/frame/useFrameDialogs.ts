import { useCallback, useRef, useState } from "react";
import { useStableObject } from "../hooks/useStableObject";
import type { MdImportMapping, MdSplitLevel } from "../lib/appSettings";

export type MarkdownOptionsKind = "import" | "export";

/** The Markdown options dialog being shown. */
export interface MarkdownOptionsRequest {
  kind: MarkdownOptionsKind;
  title: string;
  /** Tells one question from the next, so each shows a fresh dialog. */
  id: number;
}

/** The dialog's answer: an export layout, an import mapping with its split level, or null for cancel. */
export type MarkdownOptionsAnswer = string | { mapping: MdImportMapping; level: MdSplitLevel } | null;

export interface FrameDialogs {
  settingsOpen: boolean;
  cloudDialogOpen: boolean;
  optionsRequest: MarkdownOptionsRequest | null;
  openSettings: () => void;
  closeSettings: () => void;
  openCloudBackups: () => void;
  closeCloudBackups: () => void;
  /** Shows the Markdown options dialog; settles with its answer. */
  askMarkdownOptions: (kind: MarkdownOptionsKind, title: string) => Promise<MarkdownOptionsAnswer>;
  /** The answer of the Markdown options dialog, which hides it. */
  answerMarkdownOptions: (answer: MarkdownOptionsAnswer) => void;
}

/** Which of the frame's dialogs are shown. */
export function useFrameDialogs(): FrameDialogs {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [cloudDialogOpen, setCloudDialogOpen] = useState(false);
  const [optionsRequest, setOptionsRequest] = useState<MarkdownOptionsRequest | null>(null);
  const settle = useRef<((answer: MarkdownOptionsAnswer) => void) | null>(null);
  const asked = useRef<Promise<unknown>>(Promise.resolve());
  const requests = useRef(0);

  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);
  const openCloudBackups = useCallback(() => setCloudDialogOpen(true), []);
  const closeCloudBackups = useCallback(() => setCloudDialogOpen(false), []);

  // Questions asked while one is shown wait their turn, so every asking import gets its own answer.
  const askMarkdownOptions = useCallback((kind: MarkdownOptionsKind, title: string) => {
    const answer = asked.current.then(
      () =>
        new Promise<MarkdownOptionsAnswer>((resolve) => {
          settle.current = resolve;
          setOptionsRequest({ kind, title, id: ++requests.current });
        }),
    );
    asked.current = answer;
    return answer;
  }, []);

  const answerMarkdownOptions = useCallback((answer: MarkdownOptionsAnswer) => {
    const resolve = settle.current;
    settle.current = null;
    setOptionsRequest(null);
    resolve?.(answer);
  }, []);

  return useStableObject({
    settingsOpen,
    cloudDialogOpen,
    optionsRequest,
    openSettings,
    closeSettings,
    openCloudBackups,
    closeCloudBackups,
    askMarkdownOptions,
    answerMarkdownOptions,
  });
}
