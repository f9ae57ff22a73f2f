import type { PageBlock } from "../src/content/pageFile";
import { Editor } from "../src/editor/Editor";
import type { UiLanguage } from "../src/i18n";
import { render, type Rendered } from "./render";

/** The page editor as the frame shows it, on one page with no other pages to link to. */
export function renderEditor(
  onSave: (blocks: PageBlock[]) => void,
  initialContent?: PageBlock[],
  language: UiLanguage = "en",
  readOnly = false,
): Rendered {
  return render(
    <Editor
      onSave={onSave}
      initialContent={initialContent}
      pages={[]}
      pageId="p1"
      readOnly={readOnly}
      mdPaste="ask"
      theme="light"
      autoFocus={false}
      onError={(reason) => {
        throw reason;
      }}
    />,
    language,
  );
}
