/*
 * Table-driven checks of two character helpers. ascii_lower changes only 'A' to 'Z' and returns
 * any other byte unchanged. hex_value gives 0 to 15 for hex digits of either case and -1 for
 * everything else.
 */
#include "base/ascii.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using quorvel::ascii_lower;
using quorvel::hex_value;

// '@' and '[' sit just before 'A' and just after 'Z', and a byte above 0x7F must not be treated as
// a letter.
TEST(AsciiLower, LowersOnlyAsciiCapitals) {
    const std::vector<std::pair<char, char>> cases = {
        {'A', 'a'}, {'Z', 'z'}, {'a', 'a'},       {'@', '@'},
        {'[', '['}, {'0', '0'}, {'\xC3', '\xC3'}, // A UTF-8 lead byte stays as it is.
    };
    for (const auto& [c, lowered] : cases)
        EXPECT_EQ(ascii_lower(c), lowered) << "character " << static_cast<int>(c);
}

// '/', ':', '@', 'G', '`' and 'g' each sit just outside one of the ranges '0'-'9', 'A'-'F' and
// 'a'-'f'.
TEST(HexValue, ReadsDigitsOfEitherCaseAndRefusesTheRest) {
    const std::vector<std::pair<char, int>> cases = {
        {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
        {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\xFF', -1},
    };
    for (const auto& [c, value] : cases)
        EXPECT_EQ(hex_value(c), value) << "character " << static_cast<int>(c);
}

} // namespace
