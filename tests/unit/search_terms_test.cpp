/*
 * Checks search_terms, collect_prefix_terms and match_expression through table-driven cases.
 * search_terms splits a query into lower-cased words, collect_prefix_terms appends a star to each
 * word, and match_expression turns starred terms into one quoted expression. Each test feeds its
 * own input rather than chaining the calls. Each row carries a description that is streamed into
 * the failure message, so a failing row names itself.
 */
#include "lib/search_terms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvel::collect_prefix_terms;
using quorvel::match_expression;
using quorvel::search_terms;
using Terms = std::vector<std::string>;

// One table row: the query and the terms expected from it. The description only labels a failure.
struct TermsCase {
    std::string description;
    std::string query;
    Terms terms;
};

// Punctuation inside a word joins its parts ("x-ray" gives "xray"), while many kinds of Unicode
// white space split words. Operator words are dropped in any case, even when removing punctuation
// forms them ("o-r" becomes "or" and vanishes). Lower-casing follows the full Unicode mapping, so
// "İ" grows to "i" plus a combining dot and the last sigma becomes the final form. Emoji and
// malformed bytes disappear without splitting the word.
TEST(SearchTerms, SplitsFiltersAndLowerCases) {
    const std::vector<TermsCase> cases = {
        {"punctuation between words", "Hello, World!", {"hello", "world"}},
        {"a hyphen inside a word", "x-ray", {"xray"}},
        {"an ampersand inside a word", "R&D", {"rd"}},
        {"a capital umlaut", "Ärger", {"ärger"}},
        {"duplicates are kept", "foo foo", {"foo", "foo"}},
        {"operator words in any case", "and OR not Near NEAR nor", {"nor"}},
        {"an operator word made by removing punctuation", "o-r a.n.d", {}},
        {"only blanks", " \t\n  ", {}},
        {"the empty query", "", {}},
        {"only punctuation", "!!! ... ---", {}},
        {"digits stay", "Version 2.0 build-42", {"version", "20", "build42"}},
        {"no-break space separates", "eins\u00a0zwei", {"eins", "zwei"}},
        {"ideographic space separates", "一\u3000二", {"一", "二"}},
        {"line and paragraph separators", "a\u2028b\u2029c\u0085d", {"a", "b", "c", "d"}},
        {"narrow no-break space and medium math space", "a\u202fb\u205fc", {"a", "b", "c"}},
        {"ogham space mark and en quad", "a\u1680b\u2000c\u200ad", {"a", "b", "c", "d"}},
        {"zero-width space is not white space and is removed", "ab\u200bcd", {"abcd"}},
        {"letter numbers are kept", "Ⅻ", {"ⅻ"}},
        {"other numbers are kept", "x²½", {"x²½"}},
        {"non-Latin decimal digits are kept", "٣٤", {"٣٤"}},
        {"combining marks are alphabetic only when the property says so", "e\u0301", {"e"}},
        {"the final sigma of the full mapping", "ΟΔΥΣΣΕΥΣ", {"οδυσσευς"}},
        {"dotted capital I maps to i and a combining dot", "İstanbul", {"i\u0307stanbul"}},
        {"German sharp s stays", "STRAßE", {"straße"}},
        {"emoji are removed", "🙂 happy🙂", {"happy"}},
        {"malformed bytes are removed",
         "ab\xff"
         "cd \xc3",
         {"abcd"}},
    };
    // Streaming the description after the check makes a mismatch report which row failed.
    for (const auto& [description, query, expected] : cases)
        EXPECT_EQ(search_terms(query), expected) << description;
}

// The splitting and filtering are those of search_terms, and a star follows each term. A query of
// nothing but operator words yields an empty list, not a lone star.
TEST(CollectPrefixTerms, AppendsAStarToEveryTerm) {
    const std::vector<TermsCase> cases = {
        {"two words", "Hello, World!", {"hello*", "world*"}},
        {"a hyphenated word", "x-ray", {"xray*"}},
        {"an umlaut", "Ärger", {"ärger*"}},
        {"duplicates", "foo foo", {"foo*", "foo*"}},
        {"nothing left", "and OR not", {}},
    };
    for (const auto& [description, query, expected] : cases)
        EXPECT_EQ(collect_prefix_terms(query), expected) << description;
}

// Each term loses its trailing star and is wrapped in quotation marks, with inner quotes doubled.
// The star goes back after the closing quote, and terms are joined by single spaces. For example,
// a"b* becomes "a""b"* and an empty list gives the empty string.
TEST(MatchExpression, QuotesEveryTermAsAPrefixPhrase) {
    struct Case {
        std::string description;
        Terms prefix_terms;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"two terms", {"hello*", "world*"}, "\"hello\"* \"world\"*"},
        {"one term", {"ärger*"}, "\"ärger\"*"},
        {"no terms", {}, ""},
        {"a quotation mark is doubled", {"a\"b*"}, "\"a\"\"b\"*"},
    };
    for (const auto& [description, prefix_terms, expected] : cases)
        EXPECT_EQ(match_expression(prefix_terms), expected) << description;
}

} // namespace
