// "Linked references": the pages that link to the open page, without those in the bin.

import { useEffect, useState } from "react";
import { useI18n } from "../../i18n";
import { fetchBacklinks } from "../../bridge/commands";
import type { SearchHit } from "../../lib/records";

export interface BacklinksPanelProps {
  workspacePath: string;
  pageId: string;
  /** Raised by the frame after every successful save of the open page. */
  refreshKey: number;
  hiddenIds?: ReadonlySet<string>;
  onOpen: (id: string) => void;
}

export function BacklinksPanel(props: BacklinksPanelProps) {
  const { t } = useI18n();
  const [linkingPages, setLinkingPages] = useState<SearchHit[]>([]);
  const { workspacePath, pageId, refreshKey } = props;

  // biome-ignore lint/correctness/useExhaustiveDependencies: refreshKey asks for a fresh query after each save.
  useEffect(() => {
    let current = true;
    fetchBacklinks(workspacePath, pageId).then(
      (hits) => {
        if (current) setLinkingPages(hits);
      },
      () => {
        if (current) setLinkingPages([]);
      },
    );
    return () => {
      current = false;
    };
  }, [workspacePath, pageId, refreshKey]);

  // Filtered at every render, so a page moved to the bin or restored shows at once.
  const rows = linkingPages.filter((hit) => !(props.hiddenIds?.has(hit.id) ?? false));
  if (rows.length === 0) return null;

  return (
    <div className="backlinks">
      <div className="backlinks-title">
        {t("backlinks.title")} <span className="backlinks-count">{rows.length}</span>
      </div>
      <div className="backlinks-list flex flex-col gap-0.5">
        {rows.map((hit) => (
          <button
            key={hit.id}
            type="button"
            className="backlink-row text-left"
            data-id={hit.id}
            onClick={() => props.onOpen(hit.id)}
          >
            {hit.title === "" ? t("backlinks.untitled") : hit.title}
          </button>
        ))}
      </div>
    </div>
  );
}
