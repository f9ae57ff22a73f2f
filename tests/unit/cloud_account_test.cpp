// The account's JSON and the account an id token names.
#include "cloud/cloud_account.hpp"

#include "sign_in_tools.hpp"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {
using testing_sign_in::id_token_with;

// An account comes back whenever the payload decodes and parses as JSON. A missing claim, or one
// that is not a string, leaves that field empty, and a payload that is not an object leaves both
// fields empty. Only a token with no dot, a payload the strict base64url decoder refuses, or text
// that is not JSON gives nullopt.
TEST(AccountFromIdToken, ReadsNameAndPreferredUsername) {
    struct Case {
        std::string description;
        std::string token;
        std::optional<CloudAccount> expected;
    };
    const std::vector<Case> cases = {
        {"both claims", id_token_with(base64url_encode(R"({"name":"Ada","preferred_username":"ada@example.com"})")),
         CloudAccount{"Ada", "ada@example.com"}},
        {"no name", id_token_with(base64url_encode(R"({"preferred_username":"ada@example.com"})")),
         CloudAccount{"", "ada@example.com"}},
        {"claims of other types", id_token_with(base64url_encode(R"({"name":5,"preferred_username":null})")),
         CloudAccount{"", ""}},
        {"payload not an object", id_token_with(base64url_encode("[1]")), CloudAccount{"", ""}},
        {"no dot", "abc", std::nullopt},
        {"padded payload", id_token_with(base64url_encode(R"({"name":"Ada"})") + "="), std::nullopt},
        {"standard alphabet", id_token_with("+/"), std::nullopt},
        {"payload not JSON", id_token_with(base64url_encode("not json")), std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(account_from_id_token(test.token), test.expected) << test.description;
}

// Writing keeps the member order name then email, escapes the quotes and leaves the non-ASCII
// letter as it is. Reading ignores member order and unknown members, but fails with these exact
// texts on a missing, null or duplicate field and on a top-level array.
TEST(CloudAccountJson, WritesNameThenEmailAndReadsStrictly) {
    EXPECT_EQ(write_cloud_account({"Zoë \"Z\"", "z@example.com"}), R"({"name":"Zoë \"Z\"","email":"z@example.com"})");
    const std::vector<std::pair<std::string, Result<CloudAccount>>> cases = {
        {R"({"email":"e","name":"n","extra":1})", CloudAccount{"n", "e"}},
        {R"({"name":"n"})", fail("missing field `email`")},
        {R"({"name":"n","email":null})", fail("invalid type: null, expected a string for field `email`")},
        {R"({"name":"n","name":"m","email":"e"})", fail("duplicate field `name`")},
        {R"(["n","e"])", fail("invalid type: array, expected a map")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(cloud_account_from_json(text), expected) << text;
    // Text that is not JSON only has to fail; its message is not pinned.
    EXPECT_FALSE(cloud_account_from_json("not json").has_value());
}

} // namespace
} // namespace quorvel::cloud
