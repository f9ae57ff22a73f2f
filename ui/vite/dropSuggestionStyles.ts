// The editor package's style sheet carries the rules of its suggestion mode (changes shown for review), which
// this app never turns on. Several of them are :has() rules on every block's content; with them, the engine
// checked the whole page again for each block put into it, so a block added to a page of 20,000 cost
// milliseconds. This PostCSS plugin drops every selector of those classes, and a rule left without one.
//
// The slash and mention menus are "suggestion menus" too (.bn-suggestion-menu, -item, -label, -loader): their
// rules stay, so a class is matched as a whole name, never as the start of a longer one.

interface CssRule {
  selectors: string[];
  remove(): void;
}

/** The suggestion mode's classes: marked nodes and marks, their deleted forms, and the mode's tooltip. */
const SUGGESTION_MODE_CLASS = /\.bn-suggestion-(?:node|mark|tooltip)(?:--delete)?(?![\w-])/;

export function dropSuggestionStyles() {
  return {
    postcssPlugin: "drop-suggestion-styles",
    Rule(rule: CssRule) {
      const kept = rule.selectors.filter((selector) => !SUGGESTION_MODE_CLASS.test(selector));
      if (kept.length === rule.selectors.length) return;
      if (kept.length === 0) rule.remove();
      else rule.selectors = kept;
    },
  };
}
