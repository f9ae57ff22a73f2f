// The sidebar's lists in place of the tree: the search hits of a query, and the nodes of the active tag.

import { useMemo } from "react";
import { useI18n } from "../../i18n";
import { nodesWithTag } from "../../lib/pageTree";
import type { PageNode, SearchHit } from "../../lib/records";
import { Button } from "../ui/button";
import { NodeIcon } from "./NodeIcon";

export function SearchView(props: { results: SearchHit[]; onSelectResult: (id: string) => void }) {
  const { t } = useI18n();
  return (
    <div className="results min-h-0 flex-1 overflow-y-auto">
      {props.results.length === 0 ? (
        <div className="empty-hint">{t("sidebar.noMatches")}</div>
      ) : (
        props.results.map((hit) => (
          <div
            key={hit.id}
            className="result-row cursor-pointer"
            data-id={hit.id}
            onClick={() => props.onSelectResult(hit.id)}
          >
            <div className="result-title">{hit.title === "" ? t("sidebar.untitled") : hit.title}</div>
            {hit.snippet !== "" && <div className="result-snippet">{hit.snippet}</div>}
          </div>
        ))
      )}
    </div>
  );
}

export function TagView(props: {
  pages: PageNode[];
  tag: string;
  onSelect: (node: PageNode) => void;
  onSelectTag: (tag: string | null) => void;
}) {
  const { t } = useI18n();
  const nodes = useMemo(() => nodesWithTag(props.pages, props.tag), [props.pages, props.tag]);
  return (
    <div className="results min-h-0 flex-1 overflow-y-auto">
      <div className="tag-filter-head flex items-center gap-1">
        <span className="min-w-0 flex-1 truncate">
          {t("sidebar.tagged")} <span className="tag-hash text-muted-foreground">#</span>
          {props.tag}
        </span>
        <Button variant="ghost" size="xs" className="tag-clear" onClick={() => props.onSelectTag(null)}>
          {t("sidebar.clearTag")}
        </Button>
      </div>
      {nodes.length === 0 ? (
        <div className="empty-hint">{t("sidebar.nothingTagged")}</div>
      ) : (
        nodes.map((node) => (
          <div
            key={node.id}
            className="result-row cursor-pointer"
            data-id={node.id}
            onClick={() => props.onSelect(node)}
          >
            <div className="result-title flex items-center gap-1.5">
              <NodeIcon node={node} />
              <span className="truncate">{node.title === "" ? t("sidebar.untitled") : node.title}</span>
            </div>
          </div>
        ))
      )}
    </div>
  );
}
