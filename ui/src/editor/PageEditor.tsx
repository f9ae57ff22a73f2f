import { memo } from "react";
import { MantineProvider } from "@mantine/core";
import { Editor, type EditorProps } from "./Editor";

// Without a Mantine provider around it, every editor view brings one of its own, and that provider adds its style
// element to the document when the editor mounts and takes it away when it goes: each page switch restyled the
// whole window twice. This provider, set up as the editor view's own would be, outlives the editors of the pages.

export interface PageEditorProps extends EditorProps {
  /** A new key makes a new editor. */
  editorKey: string;
}

// The color scheme attribute is set by the editor view on its own element, not on a root.
function rootElement(): undefined {
  return undefined;
}

/** The open page's editor, made anew for each editor key; it draws again only when its props change. */
export const PageEditor = memo(function PageEditor({ editorKey, ...props }: PageEditorProps) {
  return (
    <MantineProvider withCssVariables={false} getRootElement={rootElement}>
      <Editor key={editorKey} {...props} />
    </MantineProvider>
  );
});
