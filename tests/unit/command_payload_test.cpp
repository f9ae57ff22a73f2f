// Parsing a command's payload.
#include "lib/command_payload.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace quorvel {
namespace {

using nlohmann::json;

// Each case reduces the outcome to "value " plus the compact dump or "error " plus the message.
// The first case's "a" printed before "b" follows nlohmann::json's default map-based objects,
// which keep keys sorted. The extreme integers show that unsigned and signed 64-bit values are
// kept as integers, not widened to floating point. The 127 and 128 cases show that a depth of 127
// is accepted while 128 is refused at the column where the 128th bracket opens.
TEST(CommandPayload, ParsesWithTheReaderLimits) {
    const struct {
        const char* description;
        std::string input;
        std::string expected;
    } cases[] = {
        {"object", R"({"b":[1,-2,1.5,true,null],"a":"x"})", R"(value {"a":"x","b":[1,-2,1.5,true,null]})"},
        {"the last of repeated keys wins", R"({"path":"first","path":"second"})", R"(value {"path":"second"})"},
        {"integers keep their kind", "[18446744073709551615,-9223372036854775808]",
         "value [18446744073709551615,-9223372036854775808]"},
        {"127 levels", std::string(127, '[') + std::string(127, ']'),
         "value " + std::string(127, '[') + std::string(127, ']')},
        {"128 levels", std::string(128, '[') + std::string(128, ']'),
         "error recursion limit exceeded at line 1 column 128"},
        {"syntax error", R"({"path":})", "error expected value at line 1 column 9"},
        {"empty body", "", "error EOF while parsing a value at line 1 column 1"},
        {"lone surrogate", R"({"path":"\ud800"})", "error lone leading surrogate in hex escape at line 1 column 10"},
    };
    for (const auto& c : cases) {
        const Result<json> parsed = parse_payload(c.input);
        // One string comparison covers both outcomes, so a case expecting an error also fails if
        // parsing succeeds.
        EXPECT_EQ(parsed ? "value " + parsed->dump() : "error " + parsed.error(), c.expected) << c.description;
    }
}

} // namespace
} // namespace quorvel
