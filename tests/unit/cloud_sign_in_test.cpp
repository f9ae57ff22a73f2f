// The whole sign-in with a scripted browser and a local provider.
#include "cloud/secret_store.hpp"
#include "cloud/sign_in.hpp"

#include "../cloud/memory_credential_store.hpp"
#include "sign_in_tools.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace quorvel::cloud {
namespace {
using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;
using testing_sign_in::browser_request;
using testing_sign_in::client_id;
using testing_sign_in::config_for;
using testing_sign_in::id_token_with;

// Plays the user's browser: takes the authorization address and comes back to the redirect address with
// the query the test chose, with the state of the address when asked for.
class ScriptedBrowser final : public BrowserLauncher {
public:
    // query turns the state taken from the authorization address into the redirect's query string.
    explicit ScriptedBrowser(std::function<std::string(const std::string& state)> query) : m_query(std::move(query)) {}
    // Joins the visit thread, because destroying a joinable std::thread ends the program.
    ~ScriptedBrowser() override {
        if (m_visit.joinable())
            m_visit.join();
    }

    Result<void> open(const std::string& url) override {
        opened_url = url;
        // A set failure makes open fail before any visit, like a browser that cannot be launched.
        if (!failure.empty())
            return fail(failure);
        // Returns the text after "key=" up to the next &, or to the end of the address when the
        // key comes last.
        const auto find = [&](std::string_view key) {
            const auto start = url.find(std::string(key) + "=") + key.size() + 1;
            return url.substr(start, url.find('&', start) - start);
        };
        const auto redirect = find("redirect_uri");
        // The redirect address is percent-encoded, so the port follows its last %3A:
        // http%3A%2F%2Flocalhost%3A53124 gives 53124.
        const auto port = static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind("%3A") + 3)));
        const std::string request = "GET /?" + m_query(find("state")) + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // The visit runs on its own thread so that open returns and the login can start waiting
        // for it; the page the visit gets back is ignored.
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
    // The ID token's name and preferred_username claims become the account's name and email.
    const std::string id_token = id_token_with(base64url_encode(R"({"name":"Ada","preferred_username":"ada@x.org"})"));
    TlsPeer peer([&](const PeerRequest&) {
        return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt-1","id_token":")" + id_token + "\"}", {}};
    });
    MemoryCredentialStore store;
    ScriptedBrowser browser([](const std::string& state) { return "code=the-code&state=" + state; });
    const CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};

    EXPECT_EQ(cloud_login(env), Result<CloudAccount>(CloudAccount{"Ada", "ada@x.org"}));
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
    // The account is stored as JSON, with preferred_username under the key email.
    EXPECT_EQ(read_secret(store, "account").value(), R"({"name":"Ada","email":"ada@x.org"})");

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1U);
    const auto redirect_start = browser.opened_url.find("redirect_uri=") + 13;
    const auto redirect =
        browser.opened_url.substr(redirect_start, browser.opened_url.find('&', redirect_start) - redirect_start);
    const auto verifier_start = requests[0].body.find("code_verifier=") + 14;
    // The verifier is taken as the 43 characters after its key. The code_challenge in the
    // authorization address must be the base64url of its SHA-256.
    const auto verifier = requests[0].body.substr(verifier_start, 43);
    // The token request carries exactly these fields in this order. The redirect address appears
    // as the browser saw it, already percent-encoded, and the scopes are joined by +.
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
    // The first four cases fail before any token request. The last two reach the token endpoint
    // exactly once.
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
        // Every case starts with an earlier sign-in stored, and no failure may change or remove
        // it.
        store.put("refresh_token.0", "earlier sign-in");
        ScriptedBrowser browser(test.query);
        browser.failure = test.browser_failure;
        CloudEnv env{.config = config_for(peer), .store = &store, .launcher = &browser};
        // Two seconds bound the redirect wait, so the forged-state case ends by time-out without a
        // long delay.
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
    // The refresh token is written before the account, so the refused account write leaves the new
    // token stored, and the store's text is the login's error.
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
    // The redirect wait runs as a run_blocking job. When that job fails, its text becomes the
    // login's error, before any token request or store write.
    env.run_blocking = [](std::function<void()>) -> Result<void> { return fail("blocking job failed: pool stopped"); };
    EXPECT_EQ(cloud_login(env), Result<CloudAccount>(fail("blocking job failed: pool stopped")));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{}));
}

} // namespace
} // namespace quorvel::cloud
