// The encodings of the cloud requests.
#include "cloud/cloud_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::cloud {
namespace {

// Only ASCII letters, digits and -._~ pass through unchanged. Every other byte becomes %XX in
// upper-case hex, and that includes each byte of a multi-byte UTF-8 character.
TEST(PercentEncode, KeepsUnreservedBytesOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://localhost:53124", "http%3A%2F%2Flocalhost%3A53124"},
        {"a b", "a%20b"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"\u00e9+/?", "%C3%A9%2B%2F%3F"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(percent_encode(text), expected) << text;
}

TEST(FormEncode, EncodesPairsInOrder) {
    // Unlike percent_encode, form_encode turns a space into +, encodes ~ and leaves * as it is. It
    // joins the pairs with & in the order given.
    EXPECT_EQ(form_encode({{"scope", "a b/c"}, {"redirect_uri", "http://localhost:1"}, {"x", "*-._~"}}),
              "scope=a+b%2Fc&redirect_uri=http%3A%2F%2Flocalhost%3A1&x=*-._%7E");
}

} // namespace
} // namespace quorvel::cloud
