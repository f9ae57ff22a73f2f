import type { MouseEvent } from "react";
import { createReactInlineContentSpec } from "@blocknote/react";
import { pageLinkConfig } from "../../../content/blockConfigs";
import { useI18n } from "../../../i18n";
import { usePageLinks } from "./pageLinkContext";
import "./pageLink.css";

/** A chip naming another page. It shows the target's current title; the stored label is the fallback. */
export function PageLinkChip({ pageId, label }: { pageId: string; label: string }) {
  const { t } = useI18n();
  const { lookup, openPage } = usePageLinks();
  const target = pageId === "" ? null : lookup(pageId);
  const missing = target === null;
  const shown = target !== null && target.title !== "" ? target.title : label !== "" ? label : t("pageLink.untitled");

  const open = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    if (!missing) openPage(pageId);
  };

  return (
    <span
      className={missing ? "page-link-chip missing" : "page-link-chip"}
      contentEditable={false}
      title={missing ? t("pageLink.deleted") : shown}
      onClick={open}
    >
      <span className="page-link-icon">{target?.icon || "🔗"}</span>
      <span className="page-link-label">{shown}</span>
    </span>
  );
}

export const pageLinkSpec = createReactInlineContentSpec(pageLinkConfig, {
  render: ({ inlineContent }) => <PageLinkChip pageId={inlineContent.props.pageId} label={inlineContent.props.label} />,
});
