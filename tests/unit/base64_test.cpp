// base64 in both alphabets.
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::base64_encode;
using quorvel::base64url_decode;
using quorvel::base64url_encode;

// Padding follows the leftover bytes: one byte gives two characters and "==", two give three and
// "=", and three give four with none. The bytes 0xfb 0xff 0xbf split into the 6-bit values 62, 63,
// 62, 63, the two places where this alphabet uses '+' and '/'.
TEST(Base64Encode, UsesTheStandardAlphabetWithPaddingAndNoLineBreaks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(base64_encode(bytes), encoded) << "encoding of " << bytes.size() << " bytes";
}

TEST(Base64Encode, EncodesInputsLongerThanOneChunkWithoutBreaks) {
    // 7 * 1024 * 1024 = 7340032 bytes, so the expected length is (7340032 + 2) / 3 * 4 = 9786712,
    // and the lone last 'a' ends as "YQ==".
    const std::string bytes(7 * 1024 * 1024, 'a'); // One byte over a multiple of three.
    const auto encoded = base64_encode(bytes);
    EXPECT_EQ(encoded.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(encoded.substr(0, 8), "YWFhYWFh");
    EXPECT_EQ(encoded.substr(encoded.size() - 4), "YQ==");
}

// Every case also decodes back to its bytes; "-_8" and "-_-_" hold the same values 62 and 63 as
// the standard test, written with '-' and '_'.
TEST(Base64url, EncodesWithTheUrlAlphabetAndNoPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"a", "YQ"}, {"ab", "YWI"}, {"abc", "YWJj"}, {"\xfb\xff", "-_8"}, {"\xfb\xff\xbf", "-_-_"},
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(base64url_encode(bytes), encoded) << "encoding of " << bytes.size() << " bytes";
        EXPECT_EQ(base64url_decode(encoded), bytes) << encoded;
    }
}

// Decoding refuses padding, a length one past a group of four, characters outside the URL alphabet
// such as '+', '/' or a space, and unused trailing bits that are not zero: the 'R' in "YR" leaves
// the bits 0001 after the byte, while the 'Q' in "YQ" leaves 0000.
TEST(Base64url, DecodesStrictly) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", std::string()},
        {"YQ", std::string("a")},
        {"YWI", std::string("ab")},
        {"YWJj", std::string("abc")},
        {"-_8", std::string("\xfb\xff")},
        {"YQ==", std::nullopt},
        {"YR", std::nullopt},
        {"Y", std::nullopt},
        {"+/8", std::nullopt},
        {"YW J", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(base64url_decode(text), expected) << text;
}

} // namespace
