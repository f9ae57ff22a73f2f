import { useEffect, useState } from "react";
import { fetchBacklinks } from "../lib/commands";
import { useI18n } from "../i18n";
import type { SearchHit } from "../lib/records";

// The pages that link to the open page, asked again whenever refreshKey changes (after every save).
export interface FrameBacklinksProps {
  workspacePath: string;
  pageId: string;
  refreshKey: number;
  hiddenIds: ReadonlySet<string>;
  onOpen: (id: string) => void;
}

export function FrameBacklinks(props: FrameBacklinksProps) {
  const { t } = useI18n();
  const [hits, setHits] = useState<SearchHit[]>([]);
  const { workspacePath, pageId, refreshKey } = props;

  useEffect(() => {
    let current = true;
    fetchBacklinks(workspacePath, pageId).then(
      (found) => current && setHits(found),
      () => current && setHits([]),
    );
    return () => {
      current = false;
    };
  }, [workspacePath, pageId, refreshKey]);

  const shown = hits.filter((hit) => !props.hiddenIds.has(hit.id));
  if (shown.length === 0) return null;
  return (
    <div className="backlinks mt-6 border-t border-border pt-3 text-sm">
      <div className="mb-1 font-medium text-muted-foreground">{t("backlinks.title")}</div>
      {shown.map((hit) => (
        <button key={hit.id} type="button" className="backlink block rounded-sm px-2 py-1 text-left hover:bg-muted" onClick={() => props.onOpen(hit.id)}>
          {hit.title || t("backlinks.untitled")}
        </button>
      ))}
    </div>
  );
}
