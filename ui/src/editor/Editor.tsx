import { useEffect, useRef, useState, type RefObject } from "react";
import { SyntaxHighlightingExtension } from "@blocknote/core/extensions";
import { de, en } from "@blocknote/core/locales";
import { useCreateBlockNote } from "@blocknote/react";
import { BlockNoteView } from "@blocknote/mantine";
import "@blocknote/core/fonts/inter.css";
import "@blocknote/mantine/style.css";
import { useI18n } from "../i18n";
import { loadLineNumbers, saveLineNumbers } from "../lib/workspaceStorage";
import { CodeBlockOverlay } from "./blocks/CodeBlockOverlay";
import { codeLineNumbers } from "./blocks/codeLineNumbers";
import { getHighlighter } from "./blocks/highlighter";
import { EditorFormattingToolbar } from "./FormattingToolbar";
import { SaveScheduler } from "./saveScheduler";
import { editorSchema, type EditorPartialBlock, type QuorvelEditor } from "./schema";
import { selectAllFix } from "./selectAll";
import { fileToDataUrl } from "./upload";
import type { PageBlock } from "./pageContent";
import type { MdPasteBehavior } from "../lib/appSettings";
import { useLatest } from "../hooks/useLatest";


export interface EditorPage {
  id: string;
  title: string;
  icon?: string;
}

export interface EditorProps {
  initialContent?: PageBlock[];
  onSave: (blocks: PageBlock[]) => void;
  pages: EditorPage[];
  pageId: string;
  mdPaste: MdPasteBehavior;
  onExportPage?: () => void;
  theme: "light" | "dark";
  autoFocus: boolean;
  onAutoFocused?: () => void;
  /** Filled with a function that saves a pending change at once, for hosts that close the editor. */
  saveNowRef?: RefObject<(() => void) | null>;
}

/** One page in the block editor. It is created once per mount; the host re-keys it to start afresh. */
export function Editor(props: EditorProps) {
  const { lang } = useI18n();
  // The page's line-number list is read once, when the editor is made.
  const [lineNumbers] = useState(() => loadLineNumbers(props.pageId));
  const editor: QuorvelEditor = useCreateBlockNote({
    schema: editorSchema,
    dictionary: lang === "de" ? de : en,
    // The editor completes partial blocks (ids, default props, children) as it loads them.
    initialContent: props.initialContent as EditorPartialBlock[] | undefined,
    extensions: [
      codeLineNumbers(lineNumbers),
      selectAllFix,
      SyntaxHighlightingExtension({ createHighlighter: getHighlighter }),
    ],
    uploadFile: fileToDataUrl,
  });

  // Later values of the callbacks are read when they are used, so a new handler never re-creates the editor.
  const onSaveRef = useLatest(props.onSave);
  const onAutoFocusedRef = useLatest(props.onAutoFocused);

  const schedulerRef = useRef<SaveScheduler | null>(null);
  schedulerRef.current ??= new SaveScheduler(() => onSaveRef.current(editor.document as PageBlock[]));

  // Closing the editor saves a pending change at once.
  const saveNowRef = props.saveNowRef;
  useEffect(() => {
    const scheduler = schedulerRef.current!;
    const saveNow = () => scheduler.flush();
    if (saveNowRef) saveNowRef.current = saveNow;
    return () => {
      if (saveNowRef && saveNowRef.current === saveNow) saveNowRef.current = null;
      scheduler.flush();
    };
  }, [saveNowRef]);

  const autoFocus = props.autoFocus;
  useEffect(() => {
    if (!autoFocus) return;
    const frame = requestAnimationFrame(() => {
      try {
        const first = editor.document[0];
        if (first) editor.setTextCursorPosition(first, "end");
        editor.focus();
      } catch {
        // Focusing is a convenience; the page is usable without it.
      }
      onAutoFocusedRef.current?.();
    });
    return () => cancelAnimationFrame(frame);
    // Focusing runs once after mounting only.
  }, []);

  return (
    <div className="editor-dnd">
      <BlockNoteView
        editor={editor}
        theme={props.theme}
        formattingToolbar={false}
        onChange={() => schedulerRef.current!.changed()}
      >
        <EditorFormattingToolbar />
        <CodeBlockOverlay editor={editor} onLineNumbersChange={(ids) => saveLineNumbers(props.pageId, ids)} />
      </BlockNoteView>
    </div>
  );
}
