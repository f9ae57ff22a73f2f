import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { readAsset } from "../lib/commands";
import { useI18n } from "../i18n";
import type { PageNode } from "../lib/records";

// The open page's icon, cover and tags above the editor, with the controls to change them. It takes the
// properties and reports the actions under the names the frame hands to every page header.
export interface FramePageHeaderProps {
  node: PageNode;
  workspacePath: string;
  allTags: string[];
  onSetIcon: (icon: string | undefined) => void;
  onPickCover: () => void;
  onRemoveCover: () => void;
  onSetTags: (tags: string[]) => void;
}

const ICONS = ["📄", "📝", "📚", "💡", "✅", "⭐", "🚀", "🔧"];

function Cover(props: { workspacePath: string; cover: string }) {
  const [source, setSource] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    readAsset(props.workspacePath, props.cover).then(
      (url) => current && setSource(url),
      () => current && setSource(null),
    );
    return () => {
      current = false;
    };
  }, [props.workspacePath, props.cover]);
  return source === null ? null : <img className="page-cover h-40 w-full rounded-md object-cover" src={source} alt="" />;
}

export function FramePageHeader(props: FramePageHeaderProps) {
  const { t } = useI18n();
  const [picking, setPicking] = useState(false);
  const [tagText, setTagText] = useState("");
  const tags = props.node.tags ?? [];

  const addTag = () => {
    const tag = tagText.trim();
    setTagText("");
    if (tag !== "" && !tags.includes(tag)) props.onSetTags([...tags, tag]);
  };

  return (
    <div className="page-header mb-2 flex flex-col gap-2">
      {props.node.cover !== undefined && <Cover workspacePath={props.workspacePath} cover={props.node.cover} />}
      <div className="flex flex-wrap items-center gap-2 text-sm text-muted-foreground">
        <button type="button" className="page-icon text-2xl" title={t("pageHeader.changeIcon")} onClick={() => setPicking((open) => !open)}>
          {props.node.icon ?? t("pageHeader.addIcon")}
        </button>
        {props.node.cover === undefined ? (
          <button type="button" className="add-cover" onClick={props.onPickCover}>
            {t("pageHeader.addCover")}
          </button>
        ) : (
          <>
            <button type="button" className="change-cover" onClick={props.onPickCover}>
              {t("pageHeader.changeCover")}
            </button>
            <button type="button" className="remove-cover" onClick={props.onRemoveCover}>
              {t("pageHeader.removeCover")}
            </button>
          </>
        )}
      </div>
      {picking && (
        <div className="icon-picker flex flex-wrap gap-1">
          {ICONS.map((icon) => (
            <button
              key={icon}
              type="button"
              className="size-8 rounded-sm text-xl hover:bg-muted"
              onClick={() => {
                setPicking(false);
                props.onSetIcon(icon);
              }}
            >
              {icon}
            </button>
          ))}
          {props.node.icon !== undefined && (
            <button
              type="button"
              className="remove-icon px-2 text-xs"
              onClick={() => {
                setPicking(false);
                props.onSetIcon(undefined);
              }}
            >
              {t("emoji.removeIcon")}
            </button>
          )}
        </div>
      )}
      <div className="page-tags flex flex-wrap items-center gap-1">
        {tags.map((tag) => (
          <span key={tag} className="tag-chip flex items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-xs">
            {tag}
            <button type="button" title={t("pageHeader.removeTag")} onClick={() => props.onSetTags(tags.filter((other) => other !== tag))}>
              <X className="size-3" />
            </button>
          </span>
        ))}
        <input
          className="tag-input w-[110px] rounded-sm border border-dashed border-border bg-transparent px-1 text-xs"
          placeholder={t("pageHeader.tagPlaceholder")}
          list="page-tag-suggestions"
          value={tagText}
          onChange={(event) => setTagText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") addTag();
          }}
        />
        <datalist id="page-tag-suggestions">
          {props.allTags.map((tag) => (
            <option key={tag} value={tag} />
          ))}
        </datalist>
      </div>
    </div>
  );
}
