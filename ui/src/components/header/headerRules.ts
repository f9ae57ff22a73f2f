// The page header's pure rules: the fixed set of page icons and the tag arithmetic of the tag input.

/** The page icons offered by the picker, eight per row. Some end in U+FE0F, which is part of the icon. */
export const PAGE_ICONS: readonly string[] = [
  "📄",
  "📝",
  "📘",
  "📗",
  "📕",
  "📙",
  "📚",
  "📖",
  "📁",
  "📂",
  "🗂️",
  "🗃️",
  "🗄️",
  "📦",
  "🏷️",
  "🔖",
  "⭐",
  "🔥",
  "✨",
  "💡",
  "🎯",
  "🚀",
  "⚙️",
  "🔧",
  "🛠️",
  "🧩",
  "🔒",
  "🔑",
  "🌐",
  "📡",
  "💻",
  "🖥️",
  "📊",
  "📈",
  "📉",
  "🧮",
  "🗓️",
  "✅",
  "❗",
  "❓",
  "💬",
  "📌",
  "🧠",
  "🎨",
  "🧪",
  "🐛",
  "☁️",
  "🏠",
];

/** How many suggestions the tag input lists at most. */
export const MAX_TAG_SUGGESTIONS = 8;

/**
 * The workspace's tags that the page does not carry (ignoring case) and that contain the typed text
 * (trimmed, ignoring case), in the order given, at most MAX_TAG_SUGGESTIONS of them.
 */
export function tagSuggestions(allTags: readonly string[], pageTags: readonly string[], typed: string): string[] {
  const carried = new Set(pageTags.map((tag) => tag.toLowerCase()));
  const needle = typed.trim().toLowerCase();
  return allTags
    .filter((tag) => !carried.has(tag.toLowerCase()) && tag.toLowerCase().includes(needle))
    .slice(0, MAX_TAG_SUGGESTIONS);
}

/** The page's tags with the typed tag added at the end; null when it is blank or already there in any case. */
export function withTagAdded(pageTags: readonly string[], typed: string): string[] | null {
  const tag = typed.trim();
  if (tag === "") return null;
  if (pageTags.some((existing) => existing.toLowerCase() === tag.toLowerCase())) return null;
  return [...pageTags, tag];
}

/** The page's tags without every entry equal to the tag. */
export function withTagRemoved(pageTags: readonly string[], tag: string): string[] {
  return pageTags.filter((existing) => existing !== tag);
}
