// Refreshing the access token against a local HTTPS peer, with the process lock and the lock file.
#include "../cloud/tls_peer.hpp"

#include "../cloud/memory_credential_store.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/token_refresh.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sys/stat.h>

namespace quorvel::cloud {
namespace {

using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;
using namespace std::chrono_literals;

constexpr std::string_view client_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Each test gets a temporary folder of its own as $XDG_RUNTIME_DIR.
class TokenRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("quorvel-refresh-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_folder);
    }

    static CloudEnv env_for(const TlsPeer& peer, CredentialStore& store) {
        CloudEnv env;
        env.config.authority = peer.base_url() + "/tenant";
        env.config.client_id = std::string(client_id);
        env.config.api_base = peer.base_url() + "/api";
        env.config.ca_file = peer.ca_file();
        env.store = &store;
        return env;
    }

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
    const std::vector<Case> cases = {
        {"not signed in: the provider is not asked", false, {}, fail("not signed in"), std::nullopt, "", 0},
        {"rotated", true, {200, R"({"access_token":"at","refresh_token":"rt-2","id_token":"x"})", {}}, "at", "rt-2", "", 1},
        {"not rotated", true, {200, R"({"access_token":"at"})", {}}, "at", "rt-1", "", 1},
        {"rejected", true, {400, R"({"error":"invalid_grant","error_description":"Token revoked"})", {}},
         fail("the saved sign-in is no longer valid \u2014 please sign in again"), std::nullopt,
         "cloud: refresh token rejected (Token revoked) \u2014 clearing the stored login\n", 1},
        {"bad gateway", true, {502, "Bad gateway", {}}, fail("login service: Bad gateway"), "rt-1", "", 1},
        {"undecodable answer", true, {200, "{", {}},
         fail("error decoding response body: [json.exception.parse_error.101] parse error at line 1, column 2: "
              "syntax error while parsing object key - unexpected end of input; expected string literal"),
         "rt-1", "", 1},
    };
    for (const auto& test : cases) {
        TlsPeer peer([&](const PeerRequest&) { return test.answer; });
        MemoryCredentialStore store;
        if (test.signed_in) {
            ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
            ASSERT_TRUE(write_secret(store, "account", R"({"name":"A","email":"a@x"})"));
        }
        testing::internal::CaptureStderr();
        const auto token = get_access_token(env_for(peer, store));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.error_line) << test.description;
        EXPECT_EQ(token, test.expected) << test.description;
        EXPECT_EQ(read_secret(store, "refresh_token").value(), test.stored_after) << test.description;
        EXPECT_EQ(read_secret(store, "account").value().has_value(), test.stored_after.has_value())
            << test.description;
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), test.grants) << test.description;
        if (test.grants) {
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
    env.config.ca_file = untrusted.ca_file();
    EXPECT_EQ(get_access_token(env),
              Result<std::string>(fail("error sending request: SSL certificate problem: self-signed certificate")));
    EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-1");
}

TEST_F(TokenRefresh, ARotationThatCannotBeStoredClearsTheSignIn) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at","refresh_token":"rt-2"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    ASSERT_TRUE(write_secret(store, "account", "{}"));
    store.fail_on(MemoryCredentialStore::Operation::SetSecret, "refresh_token.0", "keyring locked");
    testing::internal::CaptureStderr();
    const auto token = get_access_token(env_for(peer, store));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cloud: could not store the rotated refresh token (keyring locked)\n");
    EXPECT_EQ(token, Result<std::string>(fail("the saved sign-in is no longer valid \u2014 please sign in again")));
    EXPECT_EQ(store.entries(), (std::map<std::string, std::string>{}));
}

TEST_F(TokenRefresh, AStoreThatCannotBeReadIsReportedAndNothingChanges) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    store.fail_on(MemoryCredentialStore::Operation::GetSecret, "refresh_token.0", "no secret service");
    EXPECT_EQ(get_access_token(env_for(peer, store)), Result<std::string>(fail("no secret service")));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(store.entries().size(), 1U);
}

TEST_F(TokenRefresh, ConcurrentRefreshesRunOneAfterTheOtherWithTheRotatedToken) {
    // Each of the two locks serialises the refreshes on its own: the second case goes without the file.
    for (const bool with_lock_file : {true, false}) {
        const std::string description = with_lock_file ? "both locks" : "process lock alone";
        std::atomic<int> generation{1};
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        TlsPeer peer([&](const PeerRequest&) {
            if (inside.fetch_add(1) > 0)
                ++overlaps;
            std::this_thread::sleep_for(200ms);
            const int next = ++generation;
            inside.fetch_sub(1);
            return PeerAnswer{200, R"({"access_token":"at-)" + std::to_string(next) + R"(","refresh_token":"rt-)" +
                                       std::to_string(next) + R"("})", {}};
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
        EXPECT_EQ(requests[1].body, grant_for("rt-2")) << description;
        EXPECT_EQ(read_secret(store, "refresh_token").value(), "rt-3") << description;
    }
}

TEST_F(TokenRefresh, TheLockFileIsCreatedPrivateAndKept) {
    TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
    MemoryCredentialStore store;
    ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
    ASSERT_EQ(get_access_token(env_for(peer, store)), Result<std::string>("at"));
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
    auto held = acquire_refresh_lock();
    ASSERT_TRUE(held.has_value());
    auto waiting = std::async(std::launch::async, [&] { return get_access_token(env); });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    EXPECT_TRUE(peer.requests().empty());
    held.reset();
    EXPECT_EQ(waiting.get(), Result<std::string>("at"));
}

TEST_F(TokenRefresh, WithoutALockFileTheRefreshStillRuns) {
    struct Case {
        std::string description;
        std::function<void(const std::filesystem::path&)> prepare;
    };
    const std::vector<Case> cases = {
        {"temporary folder missing", [](const std::filesystem::path& folder) {
             ::setenv("XDG_RUNTIME_DIR", (folder / "missing").c_str(), 1);
         }},
        {"lock name is a link", [](const std::filesystem::path& folder) {
             ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
             std::filesystem::create_symlink(folder / "elsewhere", folder / "quorvel-docs-refresh.lock");
         }},
    };
    for (const auto& test : cases) {
        TlsPeer peer([](const PeerRequest&) { return PeerAnswer{200, R"({"access_token":"at"})", {}}; });
        MemoryCredentialStore store;
        ASSERT_TRUE(write_secret(store, "refresh_token", "rt-1"));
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
    env.run_blocking = [](std::function<void()>) -> Result<void> { return fail("runtime shutting down"); };
    EXPECT_EQ(get_access_token(env), Result<std::string>("at"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "quorvel-docs-refresh.lock"));
}

} // namespace
} // namespace quorvel::cloud
