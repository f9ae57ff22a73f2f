// Refreshing the access token against a local HTTPS peer, with the process lock and the lock file.
#include "../cloud/tls_peer.hpp"

#include "../cloud/memory_credential_store.hpp"
#include "cloud/backups.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_refresh.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cloud {
namespace {

using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;
using namespace std::chrono_literals;

// The client id these tests configure; grant bodies embed it verbatim.
constexpr std::string_view client_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Each test gets a temporary folder of its own as $XDG_RUNTIME_DIR.
class TokenRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep this folder apart from other runs and other tests.
        // remove_all first clears anything an earlier run left behind.
        m_folder =
            std::filesystem::temp_directory_path() / ("quorvel-refresh-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    // Unsets the variable and removes the folder together with any lock file in it.
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_folder);
    }

    // Points the authority and the API at the local peer and trusts that peer's own CA file, so
    // TLS succeeds only against this peer.
    static CloudEnv env_for(const TlsPeer& peer, CredentialStore& store) {
        CloudEnv env;
        env.config.authority = peer.base_url() + "/tenant";
        env.config.client_id = std::string(client_id);
        env.config.api_base = peer.base_url() + "/api";
        env.config.ca_file = peer.ca_file();
        env.store = &store;
        return env;
    }

    // The exact form body a refresh must post: client id, grant type, refresh token and scopes.
    // ":" and "/" are percent-encoded and spaces become +.
    static std::string grant_for(const std::string& refresh_token) {
        return "client_id=" + std::string(client_id) + "&grant_type=refresh_token&refresh_token=" + refresh_token +
               "&scope=api%3A%2F%2F" + std::string(client_id) + "%2FBackups.ReadWrite+openid+profile+offline_access";
    }

    std::filesystem::path m_folder;
};

TEST_F(TokenRefresh, OutcomesOfTheGrant) {
    struct Case {
        std::string description;
        bool signed_in;
        PeerAnswer answer;
        Result<std::string> expected;
        std::optional<std::string> stored_after; // the refresh token stored afterwards
        std::string error_line;
        std::size_t grants;
    };
    // Of these answers, only invalid_grant clears the sign-in, and it prints one line. Other 4xx
    // and 5xx answers and an undecodable body keep rt-1. An error body that is not JSON is quoted
    // as it is, an empty one gives the status line (as for 429), and a JSON error gives its
    // error_description. A parse failure carries the JSON library's message.
    const std::vector<Case> cases = {
        {"not signed in: the provider is not asked", false, {}, fail("not signed in"), std::nullopt, "", 0},
        {"rotated",
         true,
         {200, R"({"access_token":"at","refresh_token":"rt-2","id_token":"x"})", {}},
         "at",
         "rt-2",
         "",
         1},
        {"not rotated", true, {200, R"({"access_token":"at"})", {}}, "at", "rt-1", "", 1},
        {"rejected",
         true,
         {400, R"({"error":"invalid_grant","error_description":"Token revoked"})", {}},
         fail("the saved sign-in is no longer valid \u2014 please sign in again"),
         std::nullopt,
         "cloud: refresh token rejected (Token revoked) \u2014 clearing the stored login\n",
         1},
        {"bad gateway", true, {502, "Bad gateway", {}}, fail("login service: Bad gateway"), "rt-1", "", 1},
        {"rate limited", true, {429, "", {}}, fail("login service: HTTP 429 Too Many Requests"), "rt-1", "", 1},
        {"unavailable",
         true,
         {503, R"({"error":"temporarily_unavailable","error_description":"busy"})", {}},
         fail("login service: busy"),
         "rt-1",
         "",
         1},
        {"another client error",
         true,
         {400, R"({"error":"invalid_request","error_description":"bad scope"})", {}},
         fail("login service: bad scope"),
         "rt-1",
         "",
         1},
        {"undecodable answer",
         true,
         {200, "{", {}},
         fail("error decoding response body: [json.exception.parse_error.101] parse error at line 1, column 2: "
              "syntax error while parsing object key - unexpected end of input; expected string literal"),
         "rt-1",
         "",
         1},
    };
    for (const auto& test : cases) {
        TlsPeer peer([&](const PeerRequest&) { return test.answer; });
        MemoryCredentialStore store;
        if (test.signed_in) {
            ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
            // The account is written too, so the checks below can show that it is cleared together
            // with the refresh token.
            ASSERT_TRUE(write_secret(store, "account", R"({"name":"A","email":"a@x"})"));
        }
        testing::internal::CaptureStderr();
        const auto token = get_access_token(env_for(peer, store));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.error_line) << test.description;
        EXPECT_EQ(token, test.expected) << test.description;
        EXPECT_EQ(read_secret(store, "refresh_token").value(), test.stored_after) << test.description;
        // The account is present exactly when a refresh token is still stored afterwards.
        EXPECT_EQ(read_secret(store, "account").value().has_value(), test.stored_after.has_value()) << test.description;
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), test.grants) << test.description;
        if (test.grants) {
            // The grant always carries the refresh token that was stored before the call.
            EXPECT_EQ(requests[0].body, grant_for("rt-1")) << test.description;
        }
    }
}

TEST_F(TokenRefresh, AnUnreachableProviderKeepsTheSignIn) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{}; });
    TlsPeer untrusted([](const PeerRequest&) { return PeerAnswer{}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    auto env = env_for(peer, store);
    // The CA of a second peer does not vouch for the first peer's certificate. The request fails
    // in TLS, and that failure must not clear the stored token.
    env.config.ca_file = untrusted.ca_file();
    EXPECT_EQ(get_access_token(env),
              Result<std::string>(fail("error sending request: SSL certificate problem: self-signed certificate")));
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
}

TEST_F(TokenRefresh, ARotationThatCannotBeStoredClearsTheSignIn) {
    TlsPeer peer([](const PeerRequest&) {
        return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt-2"})", {}};
    });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    ASSERT_TRUE(write_secret(store, "account", "{}"));
    // When the rotated rt-2 cannot be stored, no access token is returned. Both secrets are
    // deleted and the sign-in error is given instead.
    store.fail_on(MemoryCredentialStore::Operation::SetSecret, "refresh_token.0", "keyring locked");
    testing::internal::CaptureStderr();
    const auto token = get_access_token(env_for(peer, store));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cloud: could not store the rotated refresh token (keyring locked)\n");
    EXPECT_EQ(token, Result<std::string>(fail("the saved sign-in is no longer valid \u2014 please sign in again")));
    EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{}));
}

TEST_F(TokenRefresh, AStoreThatCannotBeReadIsReportedAndNothingChanges) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    // The failing read ends the refresh before any request, and its text is returned; the entry
    // stays.
    store.fail_on(MemoryCredentialStore::Operation::GetSecret, "refresh_token.0", "no secret service");
    EXPECT_EQ(get_access_token(env_for(peer, store)), Result<std::string>(fail("no secret service")));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(store.entries().size(), 1U);
}

TEST_F(TokenRefresh, ConcurrentRefreshesRunOneAfterTheOtherWithTheRotatedToken) {
    // Each of the two locks serialises the refreshes on its own: the second case goes without the file.
    for (const bool with_lock_file : {true, false}) {
        const std::string description = with_lock_file ? "both locks" : "process lock alone";
        // generation numbers the answers: the first grant served gets at-2 and rt-2, the second
        // at-3 and rt-3.
        std::atomic<int> generation{1};
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        TlsPeer peer([&](const PeerRequest&) {
            // inside counts the grants being served at the same time. Any second one arriving
            // while another is served raises overlaps.
            if (inside.fetch_add(1) > 0)
                ++overlaps;
            // The 200 ms sleep keeps each grant open long enough for a second grant that is not
            // serialised to overlap it.
            std::this_thread::sleep_for(200ms);
            const int next = ++generation;
            inside.fetch_sub(1);
            return PeerAnswer{200,
                              R"({"access_token":"at-)" + std::to_string(next) + R"(","refresh_token":"rt-)" +
                                  std::to_string(next) + R"("})",
                              {}};
        });
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
        auto env = env_for(peer, store);
        if (!with_lock_file)
            env.run_blocking = [](std::function<void()>) -> Result<void> { return fail("no blocking pool"); };
        auto first = std::async(std::launch::async, [&] { return get_access_token(env); });
        auto second = std::async(std::launch::async, [&] { return get_access_token(env); });
        std::set<std::string> tokens = {first.get().value(), second.get().value()};
        EXPECT_EQ(tokens, (std::set<std::string>{"at-2", "at-3"})) << description;
        EXPECT_EQ(overlaps.load(), 0) << description;
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), 2U) << description;
        EXPECT_EQ(requests[0].body, grant_for("rt-1")) << description;
        // The second grant sends rt-2, which shows that the waiting refresh read the store again
        // after the first had stored its rotation; the store ends with rt-3.
        EXPECT_EQ(requests[1].body, grant_for("rt-2")) << description;
        EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-3") << description;
    }
}

TEST_F(TokenRefresh, TheLockFileIsCreatedPrivateAndKept) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    ASSERT_EQ(get_access_token(env_for(peer, store)), Result<std::string>("at"));
    // The lock file sits in $XDG_RUNTIME_DIR. After the refresh it still exists, is empty, and
    // only its owner may read and write it.
    const auto lock_file = m_folder / "quorvel-docs-refresh.lock";
    struct stat status {};
    ASSERT_EQ(::stat(lock_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_EQ(status.st_size, 0);
}

TEST_F(TokenRefresh, AHeldLockFileMakesTheRefreshWait) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    const auto env = env_for(peer, store);
    // A lock of another open file description, as another instance of the program holds it.
    auto held = acquire_refresh_lock(1s);
    ASSERT_TRUE(held.file.has_value());
    auto waiting = std::async(std::launch::async, [&] { return get_access_token(env); });
    // Half a second with no result and no request shows the refresh blocked on the file lock.
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    EXPECT_TRUE(peer.requests().empty());
    // Resetting the optional closes the file and releases the lock, after which the refresh goes
    // on and succeeds.
    held.file.reset();
    EXPECT_EQ(waiting.get(), Result<std::string>("at"));
}

TEST_F(TokenRefresh, ALockFileHeldPastTheTimeOutEndsTheRefreshAndKeepsTheSignIn) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    auto env = env_for(peer, store);
    // lock_timeout bounds how long a refresh waits for the file lock.
    env.config.lock_timeout = 300ms;
    auto held = acquire_refresh_lock(1s);
    ASSERT_TRUE(held.file.has_value());
    // After 300 ms the refresh gives up without sending a request, and the stored token stays.
    EXPECT_EQ(get_access_token(env),
              Result<std::string>(fail("another process kept the sign-in locked \u2014 try again")));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
}

// A sign-out or a new sign-in while a refresh waits at the token endpoint happens at once, and the refresh
// that ends after it stores nothing and clears nothing: it goes on with what is stored then.
TEST_F(TokenRefresh, SignOutAndSignInGoAheadOfARefreshInFlight) {
    struct Case {
        std::string description;
        PeerAnswer first_answer; // to the grant under way while the rival acts
        std::function<void(const CloudEnv&)> rival;
        Result<std::string> expected;
        std::vector<std::string> grants; // the refresh tokens sent
        std::map<std::string, std::string> stored_after;
    };
    const PeerAnswer rotated{200, R"({"access_token":"at-1","refresh_token":"rt-rotated"})", {}};
    const auto sign_out = [](const CloudEnv& env) { cloud_sign_out(env); };
    const auto sign_in = [](const CloudEnv& env) {
        ASSERT_TRUE(store_sign_in(env, "rt-new", CloudAccount{"New", "new@example.test"}));
    };
    // The stored form of an ASCII value.
    const auto stored = [](const std::string& value) {
        // The character count equals value.size() here only because every value used is ASCII.
        return "v1:" + std::to_string(value.size()) + ":" + secret_digest(value) + ":" + value;
    };
    // After a sign-in during the refresh, the refresh sends a second grant with rt-new. It stores
    // that grant's rotation, rt-new-again, beside the new account.
    const std::map<std::string, std::string> new_sign_in = {
        {"refresh_token.0", stored("rt-new-again")},
        {"account.0", stored(R"({"name":"New","email":"new@example.test"})")}};
    const std::vector<Case> cases = {
        {"sign-out", rotated, sign_out, fail("not signed in"), {"rt-1"}, {}},
        {"sign-out while the old token is rejected",
         {400, R"({"error":"invalid_grant","error_description":"Token revoked"})", {}},
         sign_out,
         fail("not signed in"),
         {"rt-1"},
         {}},
        {"sign-in", rotated, sign_in, "at-2", {"rt-1", "rt-new"}, new_sign_in},
        {"sign-in while the old token is rejected",
         {400, R"({"error":"invalid_grant","error_description":"Token revoked"})", {}},
         sign_in,
         "at-2",
         {"rt-1", "rt-new"},
         new_sign_in},
    };
    for (const auto& test : cases) {
        // arrived tells the test that the first grant has reached the peer. release holds back
        // that grant's answer until the rival has acted.
        std::promise<void> arrived;
        std::promise<void> release;
        auto released = release.get_future().share();
        std::atomic<int> grants{0};
        TlsPeer peer([&](const PeerRequest&) {
            // Only the first grant blocks. Any later grant gets at-2 and a rotation to
            // rt-new-again.
            if (grants++ > 0)
                return PeerAnswer{200, R"({"access_token":"at-2","refresh_token":"rt-new-again"})", {}};
            arrived.set_value();
            released.wait();
            return test.first_answer;
        });
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
        ASSERT_TRUE(write_secret(store, "account", R"({"name":"Old","email":"old@example.test"})"));
        const auto env = env_for(peer, store);
        testing::internal::CaptureStderr();
        auto refresh = std::async(std::launch::async, [&] { return get_access_token(env); });
        arrived.get_future().wait();
        auto rival = std::async(std::launch::async, [&] { test.rival(env); });
        // Generous: a rival that waited for the refresh would wait until the release below.
        const bool rival_done = rival.wait_for(60s) == std::future_status::ready;
        // Released whatever the outcome, so that the peer and the refresh can finish even when the
        // rival is stuck.
        release.set_value();
        EXPECT_TRUE(rival_done) << test.description << ": it went ahead of the refresh";
        rival.get();
        // After a sign-out the refresh gives "not signed in"; after a sign-in it ends with at-2
        // from its second grant. The first answer, rotation or rejection, is neither stored nor
        // acted on.
        EXPECT_EQ(refresh.get(), test.expected) << test.description;
        // No line on standard error: a rejection that arrives after the rival has acted clears
        // nothing and reports nothing.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << test.description;
        std::vector<std::string> sent;
        for (const auto& request : peer.requests())
            sent.push_back(request.body);
        std::vector<std::string> expected_grants;
        for (const auto& token : test.grants)
            expected_grants.push_back(grant_for(token));
        EXPECT_EQ(sent, expected_grants) << test.description;
        EXPECT_EQ(store.entries(), test.stored_after) << test.description;
    }
}

// Another process holding the lock file keeps a refresh waiting, but not a sign-out.
TEST_F(TokenRefresh, SignOutGoesAheadOfARefreshWaitingForTheLockFile) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    ASSERT_TRUE(write_secret(store, "account", "{}"));
    auto env = env_for(peer, store);
    // Ten minutes, so that a refresh still unfinished at the 60 s check can only be waiting on the
    // file lock.
    env.config.lock_timeout = 10min;
    auto held = acquire_refresh_lock(1s);
    ASSERT_TRUE(held.file.has_value());
    auto refresh = std::async(std::launch::async, [&] { return get_access_token(env); });
    auto sign_out = std::async(std::launch::async, [&] { cloud_sign_out(env); });
    const bool signed_out = sign_out.wait_for(60s) == std::future_status::ready;
    EXPECT_TRUE(signed_out) << "the sign-out waited for the other process";
    // The sign-out cleared the store while the refresh was still waiting for the file lock.
    EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{}));
    held.file.reset();
    sign_out.get();
    // Once the lock is released, the refresh finds nothing stored and sends no grant.
    EXPECT_EQ(refresh.get(), Result<std::string>(fail("not signed in")));
    EXPECT_TRUE(peer.requests().empty());
}

// A peer that never answers must not hold a refresh, and every command behind it, for good.
TEST_F(TokenRefresh, APeerThatStallsEndsTheRefreshWithItsTimeOut) {
    // A TCP peer that accepts and never speaks: the TLS handshake never completes.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog, the system completes TCP connections that nothing ever accepts, so the
    // client connects but never gets a TLS reply.
    ASSERT_EQ(::listen(silent, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::promise<void> release;
    auto released = release.get_future().share();
    // This peer completes TLS and reads the request, but holds its answer until release.
    TlsPeer stalling([&](const PeerRequest&) {
        released.wait();
        return PeerAnswer{200, R"({"access_token":"late"})", {}};
    });
    struct Case {
        std::string description;
        std::string authority;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"silent before the handshake", "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/tenant",
         "error sending request: connection timed out"},
        {"no answer after the request", stalling.base_url() + "/tenant",
         "error sending request: the connection stalled"},
    };
    for (const auto& test : cases) {
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
        auto env = env_for(stalling, store);
        env.config.authority = test.authority;
        // The first case is expected to end by connect_timeout, since no TLS handshake completes.
        // The second is expected to end by stall_timeout, since the request is sent and no answer
        // comes.
        env.config.connect_timeout = 500ms;
        env.config.stall_timeout = 1s;
        EXPECT_EQ(get_access_token(env), Result<std::string>(fail(test.expected))) << test.description;
        // Neither time-out touches the stored token.
        EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1") << test.description;
    }
    // The stalling peer answers a client that has gone: its write must fail, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Released only after both cases, so the stalling peer answers only once every client has
    // given up.
    release.set_value();
    ::close(silent);
}

TEST_F(TokenRefresh, TheTokenFormIsNeverSentOnToARedirect) {
    TlsPeer elsewhere([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"stolen"})", {}}; });
    TlsPeer provider([&](const PeerRequest&) {
        // The provider answers the grant with a 307 pointing at the other peer's token address.
        return PeerAnswer{307, "", {{"Location", elsewhere.base_url() + "/tenant/oauth2/v2.0/token"}}};
    });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    // The redirect is not followed. The 307 status becomes the error, the other peer receives
    // nothing and the stored token stays.
    EXPECT_EQ(get_access_token(env_for(provider, store)),
              Result<std::string>(fail("login service: HTTP 307 Temporary Redirect")));
    EXPECT_EQ(provider.requests().size(), 1U);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
}

TEST_F(TokenRefresh, WithoutALockFileTheRefreshStillRuns) {
    struct Case {
        std::string description;
        std::function<void(const std::filesystem::path&)> prepare;
    };
    // The first case points $XDG_RUNTIME_DIR at a folder that does not exist. The second puts a
    // symbolic link, to a path that does not exist, at the lock file's name.
    const std::vector<Case> cases = {
        {"temporary folder missing",
         [](const std::filesystem::path& folder) { ::setenv("XDG_RUNTIME_DIR", (folder / "missing").c_str(), 1); }},
        {"lock name is a link",
         [](const std::filesystem::path& folder) {
             ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
             // A lock opening that followed this link would create folder/elsewhere, which the
             // check below rules out.
             std::filesystem::create_symlink(folder / "elsewhere", folder / "quorvel-docs-refresh.lock");
         }},
    };
    for (const auto& test : cases) {
        TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
        // Runs after the peer and store are ready. The second case sets $XDG_RUNTIME_DIR back to
        // the test's folder, undoing the first case's change.
        test.prepare(m_folder);
        EXPECT_EQ(get_access_token(env_for(peer, store)), Result<std::string>("at")) << test.description;
        EXPECT_FALSE(std::filesystem::exists(m_folder / "elsewhere")) << test.description;
    }
}

TEST_F(TokenRefresh, AFailedBlockingJobOnlyCostsTheFileLock) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    auto env = env_for(peer, store);
    // The lock file is taken in a run_blocking job. When that job fails the file is never created,
    // yet the refresh still returns the token under the process lock.
    env.run_blocking = [](std::function<void()>) -> Result<void> { return fail("runtime shutting down"); };
    EXPECT_EQ(get_access_token(env), Result<std::string>("at"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "quorvel-docs-refresh.lock"));
}

} // namespace
} // namespace quorvel::cloud
