// The token endpoint's answers, read from JSON and from a local HTTPS peer.
#include "cloud/token_request.hpp"

#include "sign_in_tools.hpp"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {
using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;
using testing_sign_in::client_id;
using testing_sign_in::config_for;

// Each case decodes one JSON text: a set error means decoding must fail with exactly that text,
// otherwise the refresh and id tokens must come back as given, an absent or null member comparing
// equal to an empty optional.
TEST(TokenResponseJson, Members) {
    struct Case {
        std::string text;
        std::optional<std::string> error;
        std::optional<std::string> refresh;
        std::optional<std::string> id;
    };
    // A repeated access_token is refused while a repeated unknown member "x" is accepted, and a
    // null refresh_token decodes the same as a missing one.
    const std::vector<Case> cases = {
        {R"({"access_token":"a","refresh_token":"r","id_token":"i","expires_in":3600})", {}, "r", "i"},
        {R"({"access_token":"a","refresh_token":null})", {}, {}, {}},
        {R"({"refresh_token":"r"})", "missing field `access_token`", {}, {}},
        {R"({"access_token":1})", "invalid type: number, expected a string for field `access_token`", {}, {}},
        {R"({"access_token":"a","id_token":{}})",
         "invalid type: object, expected a string for field `id_token`",
         {},
         {}},
        {R"({"access_token":"a","access_token":"b"})", "duplicate field `access_token`", {}, {}},
        {R"({"access_token":"a","x":1,"x":2})", {}, {}, {}},
        {R"("a")", "invalid type: string, expected a map", {}, {}},
    };
    for (const auto& test : cases) {
        const auto decoded = token_response_from_json(test.text);
        if (test.error) {
            ASSERT_FALSE(decoded) << test.text;
            EXPECT_EQ(decoded.error(), *test.error) << test.text;
        } else {
            // The text after << is only built when the assertion fails, so decoded.error() is read
            // only for a case that failed to decode.
            ASSERT_TRUE(decoded) << test.text << ": " << decoded.error();
            EXPECT_EQ(decoded->refresh_token, test.refresh) << test.text;
            EXPECT_EQ(decoded->id_token, test.id) << test.text;
        }
    }
}

// Each case stands up its own HTTPS peer that gives one fixed answer, then checks the result of
// request_tokens and the single request the peer received.
TEST(RequestTokens, AnswersOfTheTokenEndpoint) {
    using Kind = TokenRequestError::Kind;
    struct Case {
        std::string description;
        PeerAnswer answer;
        std::optional<std::string> access; // set: success
        // Kind and text are compared only when access is empty, so success rows fill them with
        // Temporary and an empty text.
        Kind kind;
        std::string text;
    };
    // The error text takes a string error_description when there is one, else the body itself,
    // else the status line: the 400 with an empty body shows "HTTP 400 Bad Request", and a
    // non-string description falls back to the raw body.
    const std::vector<Case> cases = {
        {"success", {200, R"({"access_token":"at","refresh_token":"rt"})", {}}, "at", Kind::Temporary, ""},
        {"undecodable success",
         {200, R"({"refresh_token":"rt"})", {}},
         {},
         Kind::Temporary,
         "error decoding response body: missing field `access_token`"},
        {"400 with a description",
         {400, R"({"error":"invalid_grant","error_description":"Code expired"})", {}},
         {},
         Kind::Refused,
         "login service: Code expired"},
        {"invalid grant without a description",
         {400, R"({"error":"invalid_grant"})", {}},
         {},
         Kind::Refused,
         R"(login service: {"error":"invalid_grant"})"},
        // Only an invalid grant is a refusal: other answers say nothing about a stored sign-in.
        {"400 with an empty body", {400, "", {}}, {}, Kind::Temporary, "login service: HTTP 400 Bad Request"},
        {"401 with a plain body", {401, "nope \xff", {}}, {}, Kind::Temporary, "login service: nope \uFFFD"},
        {"400 with a description of another type",
         {400, R"({"error_description":5})", {}},
         {},
         Kind::Temporary,
         R"(login service: {"error_description":5})"},
        {"429 rate limit",
         {429, "", {{"Retry-After", "30"}}},
         {},
         Kind::Temporary,
         "login service: HTTP 429 Too Many Requests"},
        {"503 busy", {503, "busy", {}}, {}, Kind::Temporary, "login service: busy"},
        {"502 with a description",
         {502, R"({"error_description":"Bad gateway"})", {}},
         {},
         Kind::Temporary,
         "login service: Bad gateway"},
    };
    for (const auto& test : cases) {
        // A fresh peer for each case keeps requests() to that case's traffic, which is why exactly
        // one request is expected below.
        TlsPeer peer([&](const PeerRequest&) { return test.answer; });
        // The space in "a b" must reach the peer form-encoded as "+", as the body check below
        // requires.
        const auto result = request_tokens(config_for(peer), {{"grant_type", "refresh_token"}, {"scope", "a b"}});
        if (test.access) {
            ASSERT_TRUE(result) << test.description << ": " << result.error().text();
            EXPECT_EQ(result->access_token, *test.access) << test.description;
        } else {
            ASSERT_FALSE(result) << test.description;
            EXPECT_EQ(result.error().kind, test.kind) << test.description;
            EXPECT_EQ(result.error().text(), test.text) << test.description;
        }
        // The request is checked on every outcome, failures included, since the form is sent
        // before the answer is known.
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 1U) << test.description;
        EXPECT_EQ(requests[0].method, "POST") << test.description;
        EXPECT_EQ(requests[0].target, "/tenant/oauth2/v2.0/token") << test.description;
        EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded") << test.description;
        EXPECT_EQ(requests[0].body, "grant_type=refresh_token&scope=a+b") << test.description;
    }
}

// The configuration trusts only the other peer's certificate, so the handshake with the answering
// peer fails and the call must come back Temporary.
TEST(RequestTokens, AnUntrustedCertificateIsATemporaryFailure) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    TlsPeer other([](const PeerRequest&) { return PeerAnswer{}; });
    auto config = config_for(peer);
    config.ca_file = other.ca_file();
    const auto result = request_tokens(config, {{"grant_type", "refresh_token"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TokenRequestError::Kind::Temporary);
    EXPECT_EQ(result.error().text(), "error sending request: SSL certificate problem: self-signed certificate");
    // The handshake fails before any HTTP request is read, so the answering peer records nothing.
    EXPECT_TRUE(peer.requests().empty());
}

} // namespace
} // namespace quorvel::cloud
