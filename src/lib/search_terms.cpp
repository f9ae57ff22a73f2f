#include "lib/search_terms.hpp"

#include "base/ascii.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <memory>

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 4> operator_words = {"or", "and", "not", "near"};

bool is_alphanumeric(UChar32 c) {
    if (c < 0x80)
        return is_ascii_alnum(static_cast<char>(c));
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
        return true;
    const auto category = u_charType(c);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The full lower-case mapping of the root locale: context-dependent rules such as the final sigma apply,
// language-specific ones (Turkish dotless i) do not.
std::string to_lower_full(const std::string& word) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
    if (U_FAILURE(status))
        return word;
    const auto length = static_cast<int32_t>(word.size());
    std::string lowered(word.size() + 8, '\0');
    auto written = ucasemap_utf8ToLower(map.get(), lowered.data(), static_cast<int32_t>(lowered.size()), word.data(),
                                        length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // A few characters grow when lower-cased (U+0130 becomes "i" and a combining dot).
        status = U_ZERO_ERROR;
        lowered.assign(static_cast<std::size_t>(written), '\0');
        written = ucasemap_utf8ToLower(map.get(), lowered.data(), written, word.data(), length, &status);
    }
    if (U_FAILURE(status))
        return word;
    lowered.resize(static_cast<std::size_t>(written));
    return lowered;
}

// Appends the term made from one piece of the query, unless it is empty or an operator word.
void add_term(std::vector<std::string>& terms, const std::string& kept) {
    if (kept.empty())
        return;
    auto term = to_lower_full(kept);
    for (const auto word : operator_words)
        if (term == word)
            return;
    terms.push_back(std::move(term));
}

} // namespace

std::vector<std::string> search_terms(std::string_view query) {
    std::vector<std::string> terms;
    std::string kept;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(query.data());
    const auto length = static_cast<std::int64_t>(query.size());
    std::int64_t offset = 0;
    while (offset < length) {
        const std::int64_t start = offset;
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0)
            continue; // A malformed byte is neither a letter nor a separator: it is removed like punctuation.
        if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            add_term(terms, kept);
            kept.clear();
        } else if (is_alphanumeric(c)) {
            kept.append(query.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        }
    }
    add_term(terms, kept);
    return terms;
}

std::vector<std::string> collect_prefix_terms(std::string_view query) {
    auto terms = search_terms(query);
    for (auto& term : terms)
        term += '*';
    return terms;
}

std::string match_expression(const std::vector<std::string>& prefix_terms) {
    std::string expression;
    for (const auto& prefix_term : prefix_terms) {
        std::string_view word = prefix_term;
        if (word.ends_with('*'))
            word.remove_suffix(1);
        if (!expression.empty())
            expression += ' ';
        expression += '"';
        for (const char c : word) {
            if (c == '"')
                expression += '"'; // FTS5 reads a doubled quotation mark inside a string as one.
            expression += c;
        }
        expression += "\"*";
    }
    return expression;
}

} // namespace quorvel
