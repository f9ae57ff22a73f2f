// What a Word file holds that mammoth passes over, read from its parts before mammoth sees them: paragraph
// styles based on a heading style, and charts. Plain text work on the XML, so that it runs in a worker.
import type { DocxParts } from "./docxArchive";

const DOCUMENT = "word/document.xml";
const STYLES = "word/styles.xml";
const DOCUMENT_RELATIONS = "word/_rels/document.xml.rels";

/** Around a chart's title in the document's text, where the HTML pass makes it a paragraph of its own. */
export const CHART_START = "\uE000";
export const CHART_END = "\uE001";
const CHART_FALLBACK_TITLE = "Chart";

const HEADING_NAME = /^heading ([1-6])$/i;

const attribute = (tag: string, name: string) => new RegExp(`\\b${name}="([^"]*)"`).exec(tag)?.[1];

function unescapeXml(text: string): string {
  return text.replace(/&(lt|gt|quot|apos|amp|#x[0-9a-f]+|#\d+);/gi, (_, name: string) => {
    const named: Record<string, string> = { lt: "<", gt: ">", quot: '"', apos: "'", amp: "&" };
    if (name[0] !== "#") return named[name.toLowerCase()];
    return String.fromCodePoint(
      name[1] === "x" || name[1] === "X" ? Number.parseInt(name.slice(2), 16) : Number(name.slice(1)),
    );
  });
}

const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/**
 * Style-map lines that make a heading of every paragraph style whose chain of base styles reaches
 * "heading N" (LibreOffice's "Heading 1.title", say), at the level of that heading.
 */
export function headingStyleMap(parts: DocxParts): string[] {
  const styles = parts.get(STYLES);
  if (styles === undefined) return [];
  const byId = new Map<string, { name: string; basedOn: string | undefined }>();
  const text = new TextDecoder().decode(styles);
  for (const [, open, body] of text.matchAll(/<w:style\b([^>]*?)(?:\/>|>([\s\S]*?)<\/w:style>)/g)) {
    const id = attribute(open, "w:styleId");
    if (attribute(open, "w:type") !== "paragraph" || id === undefined || body === undefined) continue;
    const name = /<w:name\b[^>]*\bw:val="([^"]*)"/.exec(body)?.[1];
    const basedOn = /<w:basedOn\b[^>]*\bw:val="([^"]*)"/.exec(body)?.[1];
    byId.set(unescapeXml(id), { name: unescapeXml(name ?? id), basedOn: basedOn && unescapeXml(basedOn) });
  }
  const lines: string[] = [];
  for (const style of byId.values()) {
    if (HEADING_NAME.test(style.name)) continue;
    const seen = new Set<string>();
    let base = style.basedOn;
    while (base !== undefined && !seen.has(base)) {
      seen.add(base);
      const next = byId.get(base);
      const level = next && HEADING_NAME.exec(next.name)?.[1];
      if (level) {
        lines.push(`p[style-name='${style.name.replace(/[\\']/g, "\\$&")}'] => h${level}:fresh`);
        break;
      }
      base = next?.basedOn;
    }
  }
  return lines;
}

/** The text of a chart part's title, or null when it has none. */
function chartTitle(chart: string): string | null {
  const title = /<c:title\b[\s\S]*?<\/c:title>/.exec(chart)?.[0];
  if (title === undefined) return null;
  const words = [...title.matchAll(/<a:t>([^<]*)<\/a:t>/g)].map((match) => unescapeXml(match[1])).join("");
  return words.trim() === "" ? null : words.trim();
}

/** The part a relationship of the document points to, by id. */
function relationTargets(parts: DocxParts): Map<string, string> {
  const targets = new Map<string, string>();
  const relations = parts.get(DOCUMENT_RELATIONS);
  if (relations === undefined) return targets;
  for (const [tag] of new TextDecoder().decode(relations).matchAll(/<Relationship\b[^>]*>/g)) {
    const id = attribute(tag, "Id");
    const target = attribute(tag, "Target");
    if (id !== undefined && target !== undefined)
      targets.set(id, target.startsWith("/") ? target.slice(1) : `word/${target}`);
  }
  return targets;
}

/**
 * Puts the title of every chart of the document (or "Chart") in the chart's place as marked text: mammoth
 * reads only the pictures of drawings, and a chart would leave no trace.
 */
export function markCharts(parts: DocxParts): void {
  const document = parts.get(DOCUMENT);
  if (document === undefined) return;
  const text = new TextDecoder().decode(document);
  if (!text.includes("<c:chart ")) return;
  const targets = relationTargets(parts);
  const marked = text.replace(
    /<w:drawing>(?:(?!<\/w:drawing>)[\s\S])*?<c:chart\b([^>]*)>[\s\S]*?<\/w:drawing>/g,
    (_, tag: string) => {
      const id = attribute(tag, "r:id");
      const part = id === undefined ? undefined : parts.get(targets.get(id) ?? "");
      const title = (part && chartTitle(new TextDecoder().decode(part))) || CHART_FALLBACK_TITLE;
      return `<w:t>${CHART_START}${escapeXml(title)}${CHART_END}</w:t>`;
    },
  );
  parts.set(DOCUMENT, new TextEncoder().encode(marked));
}
