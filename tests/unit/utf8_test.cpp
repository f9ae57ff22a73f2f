/*
 * Checks three UTF-8 helpers against tables of byte strings. utf8_sequence_at measures the
 * sequence that starts at a byte offset and says whether it is well-formed. is_valid_utf8 accepts
 * a string only when every sequence in it is well-formed. lossy_utf8 copies well-formed bytes
 * unchanged and replaces each ill-formed part with one replacement character. The lengths the
 * first test expects for ill-formed input decide how many replacement characters the third test
 * expects.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::is_valid_utf8;
using quorvel::lossy_utf8;
using quorvel::utf8_sequence_at;

TEST(Utf8SequenceAt, MeasuresWellFormedSequencesAndMaximalIllFormedSubparts) {
    // One row per byte string: the offset to measure at, and the length and well-formedness
    // expected there.
    struct Case {
        std::string description;
        std::string bytes;
        std::size_t at;
        std::size_t length;
        bool well_formed;
    };
    // For ill-formed input the length is the longest prefix that could still begin a well-formed
    // sequence. A lead rejected alone counts 1, as does a lead whose second byte is outside what
    // that lead allows (overlong, surrogate, above U+10FFFF). A valid prefix cut short by the end,
    // or by a byte that cannot continue it, counts all its bytes, 2 or 3.
    const std::vector<Case> cases = {
        {"ASCII", "a", 0, 1, true},
        {"NUL", std::string(1, '\0'), 0, 1, true},
        {"two bytes", "\xC3\xA4", 0, 2, true},
        {"three bytes", "\xE2\x82\xAC", 0, 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0, 4, true},
        {"after other text", "ab\xC3\xA4", 2, 2, true},
        {"lowest of E0", "\xE0\xA0\x80", 0, 3, true},
        {"highest below the surrogates", "\xED\x9F\xBF", 0, 3, true},
        {"lowest of F0", "\xF0\x90\x80\x80", 0, 4, true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 0, 4, true},
        {"lone continuation byte", "\x80", 0, 1, false},
        {"C0 lead", "\xC0\xAF", 0, 1, false},
        {"C1 lead", "\xC1\xBF", 0, 1, false},
        {"F5 lead", "\xF5\x80\x80\x80", 0, 1, false},
        {"FF", "\xFF", 0, 1, false},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 1, false},
        {"surrogate", "\xED\xA0\x80", 0, 1, false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 1, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 1, false},
        {"two-byte lead at the end", "\xC3", 0, 1, false},
        {"three bytes cut after two", "\xE2\x82", 0, 2, false},
        {"four bytes cut after three", "\xF0\x9F\x98", 0, 3, false},
        {"three bytes broken by ASCII",
         "\xE2\x82"
         "a",
         0, 2, false},
        {"four bytes broken at the last", "\xF0\x9F\x98\xC3", 0, 3, false},
        {"lead followed by another lead", "\xC3\xC3\xA4", 0, 1, false},
    };
    for (const auto& c : cases) {
        const auto sequence = utf8_sequence_at(c.bytes, c.at);
        // All rows share one test, so the description is what names a failing row.
        EXPECT_EQ(sequence.length, c.length) << c.description;
        EXPECT_EQ(sequence.well_formed, c.well_formed) << c.description;
    }
}

TEST(IsValidUtf8, TellsWellFormedTextFromMalformed) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain", true},
        {"Ägypten 一 🙂", true},
        {"\xff", false},
        {"\xc3", false},             // A truncated sequence.
        {"\xc0\xaf", false},         // An overlong slash.
        {"\xed\xa0\x80", false},     // A surrogate.
        {"\xf4\x90\x80\x80", false}, // Beyond U+10FFFF.
        {"ok \xef\xbf\xbe", true},   // A noncharacter is still well-formed.
        {"end \xe2\x82", false},     // Cut at the very end.
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(is_valid_utf8(text), valid) << "bytes of length " << text.size() << ": " << text;
}

TEST(LossyUtf8, ReplacesEachMaximalIllFormedPartByOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    // Each row follows from the sequence lengths above. The surrogate gives three replacement
    // characters: its lead counts 1, and each of the two bytes after it is then a lone
    // continuation of length 1. The four-byte prefix cut after three gives only one, since it is a
    // single ill-formed part of length 3.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain ASCII", "plain ASCII"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"cut \xE2\x82", "cut " + r},
        {"\xE2\x82"
         "x",
         r + "x"},
        {"\xC0\xAF", r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"\xF0\x9F\x98", r},
        {"\x80\x80", r + r},
        // The example the Unicode standard gives for the practice (table 3-8).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(lossy_utf8(bytes), text) << bytes;
}

} // namespace
