import { ChevronRight } from "lucide-react";
import { useEffect, useMemo, useState, type ComponentType, type ReactNode } from "react";
import { useI18n } from "../../i18n";
import { getAppVersion } from "../../bridge/host";
import { cn } from "../../lib/utils";
import { Input } from "../ui";
import { ecosystemBadge, matchPackages, packageKey, shownRepository, type LicensePackage } from "./licenseList";
import { loadLicenseList, type LicenseList } from "./loadLicenseList";
import "./about.css";

/** Shown as plain text: the About tab links nowhere. */
export const PRODUCT_WEBSITE = "https://quorvel.com/docs";

const PRODUCT_NAME = "Quorvel Docs";

export interface AboutTabProps {
  Section: ComponentType<{ title: ReactNode; children: ReactNode }>;
  Row: ComponentType<{ label: ReactNode; children: ReactNode }>;
}

function LicenseEntry(props: { entry: LicensePackage; text: string | undefined; open: boolean; onToggle: () => void }) {
  const { t } = useI18n();
  const { entry, open } = props;
  return (
    <li className="license-entry border-b last:border-b-0">
      <button type="button" className="license-entry-button" aria-expanded={open} onClick={props.onToggle}>
        <ChevronRight
          className={cn("size-3 shrink-0 text-muted-foreground transition-transform", open && "rotate-90")}
        />
        <span className="license-name truncate text-[13px]">
          {entry.name} <span className="text-muted-foreground">{entry.version}</span>
        </span>
        <span className="license-expression" title={entry.license}>
          {entry.license}
        </span>
        <span className="license-eco">{ecosystemBadge(entry.eco)}</span>
      </button>
      {open && (
        <div className="license-detail bg-muted/30 px-3 py-2">
          {entry.repo !== null && (
            <div className="license-repo truncate text-[11px] text-muted-foreground">{shownRepository(entry.repo)}</div>
          )}
          {props.text !== undefined ? (
            <pre className="license-text">{props.text}</pre>
          ) : (
            <p className="license-text-missing text-[11px] text-muted-foreground">
              {t("about.noLicenseFile", { license: entry.license })}
            </p>
          )}
        </div>
      )}
    </li>
  );
}

export function AboutTab({ Section, Row }: AboutTabProps) {
  const { t } = useI18n();
  const [version, setVersion] = useState<string | null>(null);
  const [list, setList] = useState<LicenseList | null>(null);
  const [search, setSearch] = useState("");
  const [openKey, setOpenKey] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getAppVersion()
      .then((text) => live && setVersion(text))
      .catch(() => undefined);
    void loadLicenseList().then((loaded) => live && setList(loaded));
    return () => {
      live = false;
    };
  }, []);

  const matches = useMemo(() => (list ? matchPackages(list.packages, search) : []), [list, search]);

  let entries: ReactNode;
  if (list === null) entries = <p className="license-note">{t("about.loadingNotices")}</p>;
  else if (matches.length === 0) entries = <p className="license-note">{t("about.noMatch")}</p>;
  else
    entries = (
      <ul>
        {matches.map((entry) => {
          const key = packageKey(entry);
          return (
            <LicenseEntry
              key={key}
              entry={entry}
              text={entry.textId === null ? undefined : list.texts[entry.textId]}
              open={openKey === key}
              onToggle={() => setOpenKey((current) => (current === key ? null : key))}
            />
          );
        })}
      </ul>
    );

  return (
    <>
      <Section title={PRODUCT_NAME}>
        <Row label={t("about.version")}>
          <span className="about-version text-[13px]">{version ?? "…"}</span>
        </Row>
        <Row label={t("about.website")}>
          <span className="about-website text-[13px]">{PRODUCT_WEBSITE}</span>
        </Row>
        <p className="text-xs text-muted-foreground">{t("about.description")}</p>
      </Section>
      <Section title={t("about.thirdParty")}>
        <p className="text-xs text-muted-foreground">
          {t("about.thirdPartyIntro")}
          {list !== null && list.generatedAt !== "" && ` ${t("about.listGenerated", { date: list.generatedAt })}`}
        </p>
        <Input
          className="license-search h-8 text-[13px]"
          value={search}
          placeholder={list ? t("about.searchPlaceholder", { count: list.packages.length }) : t("common.loading")}
          onChange={(event) => setSearch(event.target.value)}
        />
        <div className="license-list max-h-72 overflow-y-auto rounded-md border">{entries}</div>
      </Section>
    </>
  );
}
