// The open page's cover, icon and tags with their controls. It changes nothing itself: every change goes
// to the frame through a callback, and the cover is read back from the workspace for display. In a workspace
// that can only be read it shows them without the controls.

import { useEffect, useRef, useState } from "react";
import { Image, Plus, Smile, X } from "lucide-react";
import { useI18n } from "../../i18n";
import { readAsset } from "../../bridge/commands";
import type { PageNode } from "../../lib/records";
import { cn } from "../../lib/utils";
import { EmojiPicker } from "./EmojiPicker";
import { tagSuggestions, withTagAdded, withTagRemoved } from "./headerRules";

export interface PageHeaderProps {
  node: PageNode;
  workspacePath: string;
  allTags: string[];
  readOnly: boolean;
  onSetIcon: (icon: string | null) => void;
  onPickCover: () => void;
  onRemoveCover: () => void;
  onSetTags: (tags: string[]) => void;
}

export function PageHeader(props: PageHeaderProps) {
  const { t } = useI18n();
  const { node, workspacePath, readOnly } = props;
  const [coverUrl, setCoverUrl] = useState<string | null>(null);
  // The node names a cover whose file could not be read: "Add cover" stays offered so it can be replaced.
  const [coverBroken, setCoverBroken] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [tagInputOpen, setTagInputOpen] = useState(false);
  const [tagText, setTagText] = useState("");
  // Set while the tag input is open; the first of Enter, a suggestion and the loss of focus ends it.
  const tagInputActive = useRef(false);

  const pageTags = node.tags ?? [];
  const suggestions = tagInputOpen ? tagSuggestions(props.allTags, pageTags, tagText) : [];

  // biome-ignore lint/correctness/useExhaustiveDependencies: another page with the same cover path reads its cover afresh.
  useEffect(() => {
    setCoverBroken(false);
    if (node.cover === undefined) {
      setCoverUrl(null);
      return;
    }
    let current = true;
    readAsset(workspacePath, node.cover).then(
      (url) => {
        if (current) setCoverUrl(url);
      },
      () => {
        if (!current) return;
        setCoverUrl(null);
        setCoverBroken(true);
      },
    );
    return () => {
      current = false;
    };
  }, [node.cover, node.id, workspacePath]);

  function openTagInput() {
    tagInputActive.current = true;
    setTagText("");
    setTagInputOpen(true);
  }

  function closeTagInput(text: string | null) {
    if (!tagInputActive.current) return;
    tagInputActive.current = false;
    setTagText("");
    setTagInputOpen(false);
    if (text === null) return;
    const next = withTagAdded(pageTags, text);
    if (next !== null) props.onSetTags(next);
  }

  return (
    <div className={cn("page-header", node.cover !== undefined && "has-cover")}>
      {coverUrl !== null && (
        <div className="cover group relative">
          <img src={coverUrl} alt="" className="h-[172px] w-full object-cover" draggable={false} />
          {!readOnly && (
            <div className="cover-actions absolute right-2.5 bottom-2.5 flex gap-1.5">
              <button type="button" className="hdr-btn cover-change" onClick={() => props.onPickCover()}>
                {t("pageHeader.changeCover")}
              </button>
              <button type="button" className="hdr-btn cover-remove" onClick={() => props.onRemoveCover()}>
                {t("pageHeader.removeCover")}
              </button>
            </div>
          )}
        </div>
      )}
      <div className="header-inner">
        <div className="icon-row relative flex min-h-6 flex-wrap items-center gap-1.5">
          {node.icon !== undefined &&
            (readOnly ? (
              <span className="page-icon leading-none">{node.icon}</span>
            ) : (
              <button
                type="button"
                className="page-icon leading-none"
                title={t("pageHeader.changeIcon")}
                onClick={() => setPickerOpen((open) => !open)}
              >
                {node.icon}
              </button>
            ))}
          {pageTags.map((tag) => (
            <span key={tag} className="tag-chip inline-flex items-center gap-0.5">
              <span className="tag-hash text-muted-foreground">#</span>
              {tag}
              {!readOnly && (
                <button
                  type="button"
                  className="tag-remove inline-flex items-center"
                  title={t("pageHeader.removeTag")}
                  aria-label={t("pageHeader.removeTag")}
                  onClick={() => props.onSetTags(withTagRemoved(pageTags, tag))}
                >
                  <X className="size-3" />
                </button>
              )}
            </span>
          ))}
          {!readOnly &&
            (tagInputOpen ? (
              <span className="relative">
                <input
                  className="tag-input w-[110px]"
                  value={tagText}
                  placeholder={t("pageHeader.tagPlaceholder")}
                  autoFocus
                  onChange={(event) => setTagText(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") {
                      event.preventDefault();
                      closeTagInput(tagText);
                    } else if (event.key === "Escape") {
                      event.preventDefault();
                      closeTagInput(null);
                    }
                  }}
                  onBlur={() => closeTagInput(tagText)}
                />
                {suggestions.length > 0 && (
                  <div className="tag-suggest absolute top-full left-0 z-40 mt-1 max-h-[200px] min-w-[140px] overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md">
                    {suggestions.map((tag) => (
                      <div
                        key={tag}
                        className="tag-suggest-opt cursor-pointer rounded-sm px-2 py-1 text-xs hover:bg-muted"
                        onMouseDown={(event) => {
                          event.preventDefault();
                          closeTagInput(tag);
                        }}
                      >
                        <span className="tag-hash text-muted-foreground">#</span>
                        {tag}
                      </div>
                    ))}
                  </div>
                )}
              </span>
            ) : (
              <button type="button" className="hdr-btn add-tag inline-flex items-center gap-1" onClick={openTagInput}>
                <Plus className="size-3" />
                {t("pageHeader.addTag")}
              </button>
            ))}
          {!readOnly && (
            <span className="header-controls inline-flex items-center gap-2">
              {node.icon === undefined && (
                <button
                  type="button"
                  className="hdr-btn add-icon inline-flex items-center gap-1"
                  onClick={() => setPickerOpen((open) => !open)}
                >
                  <Smile className="size-3" />
                  {t("pageHeader.addIcon")}
                </button>
              )}
              {(node.cover === undefined || coverBroken) && (
                <button
                  type="button"
                  className="hdr-btn add-cover inline-flex items-center gap-1"
                  onClick={() => props.onPickCover()}
                >
                  <Image className="size-3" />
                  {t("pageHeader.addCover")}
                </button>
              )}
            </span>
          )}
          {pickerOpen && (
            <EmojiPicker
              onPick={(emoji) => props.onSetIcon(emoji)}
              onRemove={() => props.onSetIcon(null)}
              onClose={() => setPickerOpen(false)}
            />
          )}
        </div>
      </div>
    </div>
  );
}
