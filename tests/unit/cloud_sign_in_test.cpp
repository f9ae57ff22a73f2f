// Sign-in: the encodings, the authorization address, the loopback redirect over real sockets, the token
// request against a local HTTPS peer, and the whole flow with a scripted browser.
#include "../cloud/tls_peer.hpp"

#include "../cloud/memory_credential_store.hpp"
#include "cloud/authorization.hpp"
#include "cloud/cloud_account.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/loopback_listener.hpp"
#include "cloud/redirect_wait.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_request.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace quorvel::cloud {
namespace {

using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;

constexpr std::string_view client_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

CloudConfig config_for(const TlsPeer& peer) {
    return CloudConfig{
        .authority = peer.base_url() + "/tenant",
        .client_id = std::string(client_id),
        .api_base = peer.base_url() + "/api",
        .ca_file = peer.ca_file(),
    };
}

std::string id_token_with(std::string_view payload) {
    return base64url_encode(R"({"alg":"none"})") + "." + std::string(payload) + ".signature";
}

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
    EXPECT_EQ(form_encode({{"scope", "a b/c"}, {"redirect_uri", "http://localhost:1"}, {"x", "*-._~"}}),
              "scope=a+b%2Fc&redirect_uri=http%3A%2F%2Flocalhost%3A1&x=*-._%7E");
}

TEST(AuthorizationUrl, IsExactlyTheProvidersForm) {
    CloudConfig config;
    config.authority = "https://login.example.com/tenant";
    config.client_id = std::string(client_id);
    EXPECT_EQ(cloud_scope(config).size(), 90U);
    EXPECT_EQ(authorization_url(config, redirect_uri_for(53124), "CHALLENGE", "STATE"),
              "https://login.example.com/tenant/oauth2/v2.0/authorize?client_id=0f8fad5b-d9cb-469f-a165-70867728950e"
              "&response_type=code&redirect_uri=http%3A%2F%2Flocalhost%3A53124&scope=api%3A%2F%2F0f8fad5b-d9cb-469f-"
              "a165-70867728950e%2FBackups.ReadWrite%20openid%20profile%20offline_access&code_challenge=CHALLENGE"
              "&code_challenge_method=S256&state=STATE&prompt=select_account");
}

TEST(PkceValues, AreFreshBase64urlAndTheChallengeIsTheVerifiersDigest) {
    const auto first = make_pkce_values().value();
    const auto second = make_pkce_values().value();
    for (const auto* value : {&first.verifier, &first.challenge, &first.state}) {
        EXPECT_EQ(value->size(), 43U);
        EXPECT_TRUE(base64url_decode(*value).has_value()) << *value;
    }
    EXPECT_EQ(first.challenge, base64url_encode(sha256(first.verifier)));
    EXPECT_NE(first.verifier, second.verifier);
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.verifier, first.state);
}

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
    EXPECT_FALSE(cloud_account_from_json("not json").has_value());
}

TEST(TokenResponseJson, Members) {
    struct Case {
        std::string text;
        std::optional<std::string> error;
        std::optional<std::string> refresh;
        std::optional<std::string> id;
    };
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
            ASSERT_TRUE(decoded) << test.text << ": " << decoded.error();
            EXPECT_EQ(decoded->refresh_token, test.refresh) << test.text;
            EXPECT_EQ(decoded->id_token, test.id) << test.text;
        }
    }
}

// Sends the bytes to the port (nothing at all when empty, holding the connection open for 6 seconds) and
// returns everything the listener answered.
std::string browser_request(std::uint16_t port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    if (!bytes.empty())
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[1024];
    while (true) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

std::string page_answer(std::string_view page) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + std::string(page);
}

TEST(SignInPages, HaveTheirByteLengths) {
    EXPECT_EQ(sign_in_success_page.size(), 182U);
    EXPECT_EQ(sign_in_failure_page.size(), 144U);
}

TEST(WaitForRedirect, TheRequestWithTheExpectedStateDecidesTheOutcome) {
    const std::string state = "S7aT3-_xyz";
    const std::string mismatch = "login redirect was invalid (state mismatch)";
    struct Case {
        std::string description;
        std::string request;
        Result<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"code and state", "GET /?code=abc&state=" + state + " HTTP/1.1\r\nHost: localhost\r\n\r\n", "abc"},
        {"state first, later code wins", "GET /?state=" + state + "&code=1&code=2 HTTP/1.1\r\n\r\n", "2"},
        {"percent-encoded code stays raw", "GET /?code=a%2Fb&state=" + state + " HTTP/1.1\r\n\r\n", "a%2Fb"},
        {"request line without CR", "GET /?code=abc&state=" + state + " HTTP/1.1\n", "abc"},
        {"denied with both error keys",
         "GET /?state=" + state + "&error=access_denied&error_description=User+cancelled HTTP/1.1\r\n\r\n",
         fail("login was denied: access_denied")},
        {"description first", "GET /?error_description=User+cancelled&state=" + state + "&error=x HTTP/1.1\r\n\r\n",
         fail("login was denied: User cancelled")},
        {"state without code", "GET /?state=" + state + " HTTP/1.1\r\n\r\n", fail(mismatch)},
        {"key without value", "GET /?code&state=" + state + " HTTP/1.1\r\n\r\n", ""},
        {"invalid UTF-8 in the query", "GET /?code=\xff&state=" + state + " HTTP/1.1\r\n\r\n", "\uFFFD"},
    };
    for (const auto& test : cases) {
        auto listener = LoopbackListener::bind().value();
        const auto port = listener.port().value();
        auto waiting = std::async(std::launch::async, [&listener, &state] {
            return wait_for_redirect(std::move(listener), state, std::chrono::seconds(10));
        });
        const auto answer = browser_request(port, test.request);
        EXPECT_EQ(waiting.get(), test.expected) << test.description;
        EXPECT_EQ(answer, page_answer(test.expected ? sign_in_success_page : sign_in_failure_page)) << test.description;
        EXPECT_EQ(browser_request(port, "GET / HTTP/1.1\r\n\r\n"), "connect failed")
            << test.description << ": the listener is closed once the wait ends";
    }
}

// A browser's speculative connection, another program's probe or a forged redirect comes first: each gets
// the failure page and the wait goes on for the real redirect.
TEST(WaitForRedirect, RequestsWithoutTheExpectedStateAreAnsweredAndIgnored) {
    const std::string state = "S7aT3-_xyz";
    const std::vector<std::pair<std::string, std::string>> strays = {
        {"code without state", "GET /?code=abc HTTP/1.1\r\n\r\n"},
        {"other state", "GET /?code=evil&state=" + state + "x HTTP/1.1\r\n\r\n"},
        {"denied without state", "GET /?error=access_denied HTTP/1.1\r\n\r\n"},
        {"no question mark", "GET /favicon.ico HTTP/1.1\r\n\r\n"},
        {"only a method", "GET\r\n\r\n"},
    };
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    auto waiting = std::async(std::launch::async, [&listener, &state] {
        return wait_for_redirect(std::move(listener), state, std::chrono::seconds(20));
    });
    // A connection that stays silent is still waiting for its read time-out while the others are served.
    auto silent = std::async(std::launch::async, [port] { return browser_request(port, ""); });
    for (const auto& [description, request] : strays)
        EXPECT_EQ(browser_request(port, request), page_answer(sign_in_failure_page)) << description;
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(browser_request(port, "GET /?code=real&state=" + state + " HTTP/1.1\r\n\r\n"),
              page_answer(sign_in_success_page));
    EXPECT_EQ(waiting.get(), Result<std::string>("real"));
    EXPECT_EQ(silent.get(), page_answer(sign_in_failure_page));
}

// The redirect address says "localhost", which the browser may resolve to ::1.
TEST(WaitForRedirect, ListensOnBothLoopbackAddresses) {
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    ASSERT_EQ(listener.descriptors().size(), 2U) << "this machine has IPv6 on its loopback interface";
    auto waiting = std::async(std::launch::async, [&listener] {
        return wait_for_redirect(std::move(listener), "state", std::chrono::seconds(10));
    });
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /?code=six&state=state HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(waiting.get(), Result<std::string>("six"));
    ::close(fd);
}

TEST(WaitForRedirect, TimesOutWithoutAConnectionAndClosesTheListener) {
    auto listener = LoopbackListener::bind().value();
    const auto port = listener.port().value();
    EXPECT_EQ(wait_for_redirect(std::move(listener), "state", std::chrono::milliseconds(400)),
              Result<std::string>(fail("login timed out \u2014 no response from the browser")));
    EXPECT_EQ(browser_request(port, "GET /?code=a&state=state HTTP/1.1\r\n\r\n"), "connect failed");
}

TEST(RequestTokens, AnswersOfTheTokenEndpoint) {
    using Kind = TokenRequestError::Kind;
    struct Case {
        std::string description;
        PeerAnswer answer;
        std::optional<std::string> access; // set: success
        Kind kind;
        std::string text;
    };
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
        TlsPeer peer([&](const PeerRequest&) { return test.answer; });
        const auto result = request_tokens(config_for(peer), {{"grant_type", "refresh_token"}, {"scope", "a b"}});
        if (test.access) {
            ASSERT_TRUE(result) << test.description << ": " << result.error().text();
            EXPECT_EQ(result->access_token, *test.access) << test.description;
        } else {
            ASSERT_FALSE(result) << test.description;
            EXPECT_EQ(result.error().kind, test.kind) << test.description;
            EXPECT_EQ(result.error().text(), test.text) << test.description;
        }
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 1U) << test.description;
        EXPECT_EQ(requests[0].method, "POST") << test.description;
        EXPECT_EQ(requests[0].target, "/tenant/oauth2/v2.0/token") << test.description;
        EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded") << test.description;
        EXPECT_EQ(requests[0].body, "grant_type=refresh_token&scope=a+b") << test.description;
    }
}

TEST(RequestTokens, AnUntrustedCertificateIsATemporaryFailure) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    TlsPeer other([](const PeerRequest&) { return PeerAnswer{}; });
    auto config = config_for(peer);
    config.ca_file = other.ca_file();
    const auto result = request_tokens(config, {{"grant_type", "refresh_token"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TokenRequestError::Kind::Temporary);
    EXPECT_EQ(result.error().text(), "error sending request: SSL certificate problem: self-signed certificate");
    EXPECT_TRUE(peer.requests().empty());
}

// Plays the user's browser: takes the authorization address and comes back to the redirect address with
// the query the test chose, with the state of the address when asked for.
class ScriptedBrowser final : public BrowserLauncher {
public:
    explicit ScriptedBrowser(std::function<std::string(const std::string& state)> query) : m_query(std::move(query)) {}
    ~ScriptedBrowser() override {
        if (m_visit.joinable())
            m_visit.join();
    }

    Result<void> open(const std::string& url) override {
        opened_url = url;
        if (!failure.empty())
            return fail(failure);
        const auto find = [&](std::string_view key) {
            const auto start = url.find(std::string(key) + "=") + key.size() + 1;
            return url.substr(start, url.find('&', start) - start);
        };
        const auto redirect = find("redirect_uri");
        const auto port = static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind("%3A") + 3)));
        const std::string request = "GET /?" + m_query(find("state")) + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        m_visit = std::thread([port, request] { (void)browser_request(port, request); });
        return {};
    }

    std::string opened_url;
    std::string failure;

private:
    std::function<std::string(const std::string&)> m_query;
    std::thread m_visit;
};

TEST(CloudLogin, SignsInAndStoresTheRefreshTokenAndAccount) {
    const std::string id_token = id_token_with(base64url_encode(R"({"name":"Ada","preferred_username":"ada@x.org"})"));
    TlsPeer peer([&](const PeerRequest&) {
        return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt-1","id_token":")" + id_token + "\"}", {}};
    });
    MemoryCredentialStore store;
    ScriptedBrowser browser([](const std::string& state) { return "code=the-code&state=" + state; });
    const CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};

    EXPECT_EQ(cloud_login(env), Result<CloudAccount>(CloudAccount{"Ada", "ada@x.org"}));
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
    EXPECT_EQ(read_secret(store, "account").value(), R"({"name":"Ada","email":"ada@x.org"})");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1U);
    const auto redirect_start = browser.opened_url.find("redirect_uri=") + 13;
    const auto redirect =
        browser.opened_url.substr(redirect_start, browser.opened_url.find('&', redirect_start) - redirect_start);
    const auto verifier_start = requests[0].body.find("code_verifier=") + 14;
    const auto verifier = requests[0].body.substr(verifier_start, 43);
    EXPECT_EQ(requests[0].body, "client_id=" + std::string(client_id) +
                                    "&grant_type=authorization_code&code=the-code"
                                    "&redirect_uri=" +
                                    redirect + "&code_verifier=" + verifier + "&scope=api%3A%2F%2F" +
                                    std::string(client_id) + "%2FBackups.ReadWrite+openid+profile+offline_access");
    EXPECT_NE(browser.opened_url.find("&code_challenge=" + base64url_encode(sha256(verifier)) + "&"),
              std::string::npos);
}

TEST(CloudLogin, Failures) {
    struct Case {
        std::string description;
        std::string browser_failure;
        std::function<std::string(const std::string&)> query;
        PeerAnswer token_answer;
        std::string expected;
        std::size_t token_requests;
    };
    const auto good_query = [](const std::string& state) { return "code=c&state=" + state; };
    const std::vector<Case> cases = {
        {"browser cannot be opened",
         "no handler for https",
         good_query,
         {},
         "could not open browser: no handler for https",
         0},
        {"forged state: ignored until the wait ends",
         "",
         [](const std::string&) { return std::string("code=c&state=forged"); },
         {},
         "login timed out \u2014 no response from the browser",
         0},
        {"state without a code",
         "",
         [](const std::string& state) { return "state=" + state; },
         {},
         "login redirect was invalid (state mismatch)",
         0},
        {"denied",
         "",
         [](const std::string& state) { return "state=" + state + "&error=access_denied"; },
         {},
         "login was denied: access_denied",
         0},
        {"no refresh token",
         "",
         good_query,
         {200, R"({"access_token":"at"})", {}},
         "login gave no refresh token (offline_access missing?)",
         1},
        {"code refused",
         "",
         good_query,
         {400, R"({"error":"invalid_grant","error_description":"Code expired"})", {}},
         "login service: Code expired",
         1},
    };
    for (const auto& test : cases) {
        TlsPeer peer([&](const PeerRequest&) { return test.token_answer; });
        MemoryCredentialStore store;
        store.put("refresh_token.0", "earlier sign-in");
        ScriptedBrowser browser(test.query);
        browser.failure = test.browser_failure;
        CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};
        env.config.redirect_timeout = std::chrono::seconds(2);
        EXPECT_EQ(cloud_login(env), Result<CloudAccount>(fail(test.expected))) << test.description;
        EXPECT_EQ(peer.requests().size(), test.token_requests) << test.description;
        EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{{"refresh_token.0", "earlier sign-in"}}))
            << test.description;
    }
}

TEST(CloudLogin, AnAccountThatCannotBeStoredLeavesTheNewRefreshToken) {
    TlsPeer peer([](const PeerRequest&) {
        return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt","id_token":"not-a-jwt"})", {}};
    });
    MemoryCredentialStore store;
    store.fail_on(MemoryCredentialStore::Operation::SetSecret, "account.0", "keyring locked");
    ScriptedBrowser browser([](const std::string& state) { return "code=c&state=" + state; });
    const CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};
    EXPECT_EQ(cloud_login(env), Result<CloudAccount>(fail("keyring locked")));
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt");
}

TEST(CloudLogin, AFailedWaitJobIsTheRuntimesText) {
    TlsPeer peer([](const PeerRequest&) {
        return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt"})", {}};
    });
    MemoryCredentialStore store;
    ScriptedBrowser browser([](const std::string& state) { return "code=c&state=" + state; });
    CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};
    env.run_blocking = [](std::function<void()>) -> Result<void> { return fail("blocking job failed: pool stopped"); };
    EXPECT_EQ(cloud_login(env), Result<CloudAccount>(fail("blocking job failed: pool stopped")));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{}));
}

} // namespace
} // namespace quorvel::cloud
