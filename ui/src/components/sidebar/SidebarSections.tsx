// The Tags and Bin sections under the tree, each folding open and shut.

import { ChevronRight, Trash2, Undo2, X } from "lucide-react";
import { useI18n } from "../../i18n";
import type { TagCount } from "../../lib/pageTree";
import type { PageNode, TrashEntry } from "../../lib/records";
import { cn } from "../../lib/utils";
import { NodeIcon } from "./NodeIcon";
import { RowAction } from "./TreeRow";

/** Whether the Tags and Bin sections are expanded; kept while the sidebar lives, across its views. */
export interface SectionState {
  tagsOpen: boolean;
  binOpen: boolean;
  setTagsOpen: (open: boolean) => void;
  setBinOpen: (open: boolean) => void;
}

function Twisty({ open }: { open: boolean }) {
  return (
    <span className={cn("twisty", open && "open")}>
      <ChevronRight className="size-3" aria-hidden="true" />
    </span>
  );
}

export function TagsSection(props: { tags: TagCount[]; onSelectTag: (tag: string) => void; sections: SectionState }) {
  const { t } = useI18n();
  const { tagsOpen, setTagsOpen } = props.sections;
  return (
    <div className="tags-section">
      <button type="button" className="tags-head" onClick={() => setTagsOpen(!tagsOpen)}>
        <span className="flex items-center gap-1">
          <Twisty open={tagsOpen} />
          {t("sidebar.tags")}
        </span>
      </button>
      {tagsOpen && (
        <div className="tags-list flex flex-wrap gap-1">
          {props.tags.map((entry) => (
            <button key={entry.tag} type="button" className="tag-pill" onClick={() => props.onSelectTag(entry.tag)}>
              <span className="tag-hash text-muted-foreground">#</span>
              {entry.tag}
              <span className="tag-count">{entry.count}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function BinSection(props: {
  trash: TrashEntry[];
  sections: SectionState;
  /** The workspace can only be read: the bin is shown without its actions. */
  readOnly: boolean;
  onRestore: (id: string) => void;
  onAskEmpty: () => void;
  onAskDeleteForever: (node: PageNode) => void;
}) {
  const { t } = useI18n();
  const { binOpen, setBinOpen } = props.sections;
  return (
    <div className="tags-section bin-section">
      <div className="flex items-center">
        <button type="button" className="tags-head bin-head flex-1" onClick={() => setBinOpen(!binOpen)}>
          <span className="flex items-center gap-1">
            <Twisty open={binOpen} />
            <Trash2 className="size-3" />
            {t("sidebar.bin")}
            <span className="tag-count">{props.trash.length}</span>
          </span>
        </button>
        {binOpen && !props.readOnly && (
          <button
            type="button"
            className="tags-head bin-empty"
            title={t("sidebar.emptyBinHint")}
            onClick={props.onAskEmpty}
          >
            {t("sidebar.empty")}
          </button>
        )}
      </div>
      {binOpen && (
        <div className="bin-list">
          {props.trash.map((entry) => (
            <div
              key={entry.node.id}
              className="bin-row flex items-center gap-1.5"
              data-id={entry.node.id}
              title={t("sidebar.deletedAt", { date: new Date(entry.deletedAt).toLocaleString() })}
            >
              <NodeIcon node={entry.node} />
              <span className="tree-title min-w-0 flex-1 truncate">
                {entry.node.title === "" ? t("sidebar.untitled") : entry.node.title}
              </span>
              {!props.readOnly && (
                <span className="row-actions flex shrink-0 items-center gap-0.5">
                  <RowAction label={t("sidebar.restore")} onClick={() => props.onRestore(entry.node.id)}>
                    <Undo2 className="size-3.5" />
                  </RowAction>
                  <RowAction label={t("sidebar.deleteForever")} onClick={() => props.onAskDeleteForever(entry.node)}>
                    <X className="size-3.5" />
                  </RowAction>
                </span>
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
