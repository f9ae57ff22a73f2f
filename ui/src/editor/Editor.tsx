import { useEffect, useRef, useState, type RefObject } from "react";
import { de, en } from "@blocknote/core/locales";
import { useCreateBlockNote } from "@blocknote/react";
import { BlockNoteView } from "@blocknote/mantine";
import "@blocknote/core/fonts/inter.css";
import "@blocknote/mantine/style.css";
import { useI18n } from "../i18n";
import { loadLineNumbers, saveLineNumbers } from "../lib/workspaceStorage";
import { CodeBlockOverlay } from "./blocks/code/CodeBlockOverlay";
import { codeHighlighting } from "./blocks/code/codeHighlighting";
import { codeLineNumbers } from "./blocks/code/codeLineNumbers";
import { getHighlighter } from "./blocks/code/highlighter";
import { BlockMenu, useBlockMenu } from "./BlockMenu";
import { withPendingPieces } from "./blockPieces";
import { onDocumentsDrop, onFilesDragOver } from "./fileDrop";
import { EditorFormattingToolbar } from "./FormattingToolbar";
import { EditorMentionMenu } from "./mentionMenu";
import { createPasteHandler, pasteAsMarkdown, pasteAsPlainText, type PastePromptState } from "./pasteHandler";
import { PastePrompt } from "./PastePrompt";
import { stablePlaceholders } from "./placeholders";
import { SaveScheduler } from "./saveScheduler";
import { editorSchema, type EditorPartialBlock, type QuorvelEditor } from "./schema";
import { selectAllFix } from "./selectAll";
import { pageEndKeys } from "./pageEnds";
import { EditorSlashMenu } from "./slashMenu";
import { addTrailingParagraph, trailingParagraph } from "./trailingParagraph";
import { PieceLoader } from "./pieceLoading";
import { farBlocks } from "./farBlocks";
import { PageReadOnlyContext, readOnlyPage } from "./readOnlyPage";
import { fileToDataUrl } from "./upload";
import { indexLongFragments } from "./fragmentIndex";
import { loadPageFaces } from "./pageFaces";
import { focusAtStart } from "./autoFocus";
import { typeHeldKeys } from "./heldKeys";
import type { PageBlock } from "../content/pageFile";
import type { MdPasteBehavior } from "../lib/appSettings";
import { useLatest } from "../hooks/useLatest";

// Before any editor resolves a position in a long page.
indexLongFragments();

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
  /** The page's workspace can only be read: the page is shown to be read and never changes. */
  readOnly: boolean;
  mdPaste: MdPasteBehavior;
  onExportPage?: () => void;
  theme: "light" | "dark";
  autoFocus: boolean;
  onAutoFocused?: () => void;
  /** Shows a failure of the editor's own work that the user must hear of (a paste or a dropped file that could not be read). */
  onError: (reason: unknown) => void;
  /** Filled with a function that saves a pending change at once, for hosts that close the editor. */
  saveNowRef?: RefObject<(() => void) | null>;
}

/** One page in the block editor. It is created once per mount; the host re-keys it to start afresh. */
export function Editor(props: EditorProps) {
  const { lang } = useI18n();
  // The page's line-number list is read once, when the editor is made.
  const [lineNumbers] = useState(() => loadLineNumbers(props.pageId));
  // Later values of the props are read when they are used, so a new value never re-creates the editor.
  const mdPasteRef = useLatest(props.mdPaste);
  const pagesRef = useLatest(props.pages);
  const readOnlyRef = useLatest(props.readOnly);
  const [pastePrompt, setPastePrompt] = useState<PastePromptState | null>(null);
  const onErrorRef = useLatest(props.onError);
  const [reportFailure] = useState(() => (reason: unknown) => onErrorRef.current(reason));
  const [pasteHandler] = useState(() => createPasteHandler(mdPasteRef, setPastePrompt, reportFailure));
  const blockMenu = useBlockMenu();
  const [loader] = useState(() => new PieceLoader(props.initialContent));
  const editor: QuorvelEditor = useCreateBlockNote({
    schema: editorSchema,
    dictionary: lang === "de" ? de : en,
    // The editor completes partial blocks (ids, default props, children) as it loads them.
    initialContent: loader.first as EditorPartialBlock[] | undefined,
    extensions: [
      codeLineNumbers(lineNumbers),
      selectAllFix,
      pageEndKeys,
      codeHighlighting(getHighlighter),
      stablePlaceholders(),
      farBlocks,
      trailingParagraph(() => loader.loading),
      readOnlyPage(
        () => readOnlyRef.current,
        () => loader.inLoadingChange,
      ),
    ],
    // The package's placeholders add and remove a style sheet with every editor; these keep one.
    disableExtensions: ["placeholder"],
    uploadFile: fileToDataUrl,
    pasteHandler,
  });

  const onSaveRef = useLatest(props.onSave);
  const onAutoFocusedRef = useLatest(props.onAutoFocused);

  const schedulerRef = useRef<SaveScheduler | null>(null);
  schedulerRef.current ??= new SaveScheduler(() =>
    onSaveRef.current(loader.withRest(withPendingPieces(editor, editor.document as PageBlock[]))),
  );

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

  // The engine takes no loads of faces while the editor's own style sheet is still coming in: they start once
  // the first editor is on screen, before later pages and the first drawings ask for them.
  useEffect(loadPageFaces, []);

  // A long page's blocks after its first ones go in once the editor is on screen.
  // biome-ignore lint/correctness/useExhaustiveDependencies: the loader and the editor live as long as this component.
  useEffect(() => {
    loader.start(editor, () => {
      const view = editor.prosemirrorView;
      if (view) addTrailingParagraph(view);
    });
    return () => loader.stop();
  }, []);

  const autoFocus = props.autoFocus;
  // biome-ignore lint/correctness/useExhaustiveDependencies: focusing runs once, after mounting.
  useEffect(() => {
    if (!autoFocus) return;
    const frame = requestAnimationFrame(() => {
      try {
        focusAtStart(editor);
      } catch {
        // Focusing is a convenience; the page is usable without it.
      }
      // The keys typed since the page was asked for come first, before any typed from now on.
      typeHeldKeys(editor.prosemirrorView);
      onAutoFocusedRef.current?.();
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  return (
    <PageReadOnlyContext.Provider value={props.readOnly}>
      <div
        className="editor-dnd"
        onDragOver={props.readOnly ? undefined : onFilesDragOver}
        onDropCapture={props.readOnly ? undefined : (event) => onDocumentsDrop(editor, event, reportFailure)}
        onContextMenu={blockMenu.onContextMenu}
      >
        <BlockNoteView
          editor={editor}
          theme={props.theme}
          editable={!props.readOnly}
          formattingToolbar={false}
          slashMenu={false}
          onChange={() => {
            if (loader.inLoadingChange) return;
            loader.noteEdit();
            schedulerRef.current!.changed();
          }}
        >
          <EditorFormattingToolbar />
          <CodeBlockOverlay editor={editor} onLineNumbersChange={(ids) => saveLineNumbers(props.pageId, ids)} />
          <EditorSlashMenu />
          <EditorMentionMenu pagesRef={pagesRef} />
        </BlockNoteView>
      </div>
      {blockMenu.menu !== null && (
        <BlockMenu
          editor={editor}
          menu={blockMenu.menu}
          readOnly={props.readOnly}
          onExportPage={props.onExportPage}
          onClose={blockMenu.close}
        />
      )}
      {pastePrompt !== null && (
        <PastePrompt
          onPlain={() => pasteAsPlainText(editor, pastePrompt.text, pastePrompt.blockId)}
          onMarkdown={() => void pasteAsMarkdown(editor, pastePrompt.text, pastePrompt.blockId, reportFailure)}
          onClose={() => {
            setPastePrompt(null);
            // The keys go on where the paste was made, as after any paste.
            editor.focus();
          }}
        />
      )}
    </PageReadOnlyContext.Provider>
  );
}
