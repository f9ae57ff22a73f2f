// The editor package's style sheet carries the rules of its suggestion mode (changes shown for review), which
// this app never turns on. Several of them are :has() rules on every block's content; with them, the engine
// checked the whole page again for each block put into it, so a block added to a page of 20,000 cost
// milliseconds. This PostCSS plugin drops every selector of those classes, and a rule left without one.

interface CssRule {
  selectors: string[];
  remove(): void;
}

export function dropSuggestionStyles() {
  return {
    postcssPlugin: "drop-suggestion-styles",
    Rule(rule: CssRule) {
      const kept = rule.selectors.filter((selector) => !selector.includes(".bn-suggestion"));
      if (kept.length === rule.selectors.length) return;
      if (kept.length === 0) rule.remove();
      else rule.selectors = kept;
    },
  };
}
