// The cloud code against real peers on 127.0.0.1 (started by tests/suites/cloud.sh): the identity provider
// (oidc-provider), the blob storage (Azurite), the tests' backup service, a scripted browser, and the
// real gnome-keyring on a private session bus (with-keyring.sh).
#include "cloud/backups.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/token_refresh.hpp"
#include "lib/workspace_archive.hpp"
#include "platform/keyring_credential_store.hpp"

#include "../unit/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace quorvel::cloud {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("missing ") + name);
    return value;
}

// Runs browser.mjs in the given mode on the authorization address, as the desktop would open a browser.
class ScriptedBrowser final : public BrowserLauncher {
public:
    ~ScriptedBrowser() override { finish(); }

    Result<void> open(const std::string& url) override {
        const std::string node = "node";
        const std::string script = environment("QUORVEL_TEST_BROWSER");
        std::vector<char*> argv = {const_cast<char*>(node.c_str()), const_cast<char*>(script.c_str()),
                                   const_cast<char*>(mode.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (const int error = ::posix_spawnp(&pid, "node", nullptr, nullptr, argv.data(), environ); error != 0)
            return fail(std::strerror(error));
        std::lock_guard lock(m_mutex);
        m_children.push_back(pid);
        return {};
    }

    // Waits for every browser run; true when each ended well.
    bool finish() {
        std::lock_guard lock(m_mutex);
        bool good = true;
        for (const pid_t pid : m_children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        m_children.clear();
        return good;
    }

    std::string mode = "consent";

private:
    std::mutex m_mutex;
    std::vector<pid_t> m_children;
};

// Set in this program's environment when it runs as the second instance of a two-instance test.
constexpr const char* instance_role_variable = "QUORVEL_TEST_INSTANCE_ROLE";

// This test program run again as a second instance beside the first (a second app of the same user, with
// the same keyring and temporary folder), in one of the roles of CloudPeers.SecondInstance.
class SecondInstance {
public:
    explicit SecondInstance(const std::string& role) {
        const std::string program = fs::read_symlink("/proc/self/exe").string();
        const std::string filter = "--gtest_filter=CloudPeers.SecondInstance";
        std::vector<std::string> variables = {std::string(instance_role_variable) + "=" + role};
        for (char** variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        std::vector<char*> env;
        for (auto& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        if (const int error = ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), env.data());
            error != 0)
            throw std::runtime_error(std::strerror(error));
    }
    SecondInstance(const SecondInstance&) = delete;
    SecondInstance& operator=(const SecondInstance&) = delete;
    ~SecondInstance() { (void)succeeded(); }

    // Waits for it to end; true when every check of its role held.
    bool succeeded() {
        if (m_pid == 0)
            return m_succeeded;
        int status = 0;
        ::waitpid(std::exchange(m_pid, 0), &status, 0);
        m_succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return m_succeeded;
    }

private:
    pid_t m_pid = 0;
    bool m_succeeded = false;
};

class CloudPeers : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.config.authority = environment("QUORVEL_TEST_AUTHORITY");
        m_env.config.client_id = environment("QUORVEL_TEST_CLIENT_ID");
        m_env.config.api_base = environment("QUORVEL_TEST_API_BASE");
        m_env.config.ca_file = environment("QUORVEL_TEST_CA_FILE");
        m_env.config.redirect_timeout = std::chrono::seconds(60);
        m_env.store = &m_store;
        m_env.launcher = &m_browser;
        m_run = environment("XDG_RUNTIME_DIR");
        m_work = fs::path(environment("HOME")) / "work";
        fs::create_directories(m_work);
        // The second instance of a two-instance test works on what the first one stored.
        if (!std::getenv(instance_role_variable))
            cloud_logout(m_store);
    }

    void TearDown() override { EXPECT_TRUE(m_browser.finish()); }

    void sign_in() {
        const auto account = cloud_login(m_env);
        ASSERT_TRUE(account) << account.error();
        ASSERT_TRUE(m_browser.finish());
    }

    fs::path make_workspace(const std::string& name) {
        const auto folder = m_work / name;
        write_whole_file(folder / "manifest.json", "{\n  \"version\": 1,\n  \"pages\": []\n}");
        write_whole_file(folder / "pages" / "a1.json", R"([{"type":"heading","content":"Grüße"}])");
        write_whole_file(folder / "assets" / "cover.png", std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11));
        write_whole_file(folder / "pages" / "big.json", std::string(300000, 'q'));
        return folder;
    }

    // Whatever lies in the temporary folder besides the lock files and the keyring daemon's folder.
    std::vector<std::string> temporary_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_run))
            if (entry.path().filename() != refresh_lock_file_name &&
                entry.path().filename() != sign_in_lock_file_name && entry.path().filename() != "keyring")
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The files outside the keyring (the test's home and temporary folder, the peers' logs) that hold the
    // text somewhere.
    std::vector<std::string> files_holding(const std::string& secret) const {
        std::vector<std::string> found;
        const fs::path keyrings = fs::path(environment("XDG_DATA_HOME")) / "keyrings";
        for (const fs::path& root : {fs::path(environment("HOME")), fs::path(environment("QUORVEL_TEST_LOGS"))}) {
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (!entry.is_regular_file() || entry.path().string().starts_with(keyrings.string()))
                    continue;
                if (read_whole_file(entry.path()).find(secret) != std::string::npos)
                    found.push_back(entry.path().string());
            }
        }
        return found;
    }

    platform::KeyringCredentialStore m_store;
    ScriptedBrowser m_browser;
    CloudEnv m_env;
    fs::path m_run;
    fs::path m_work;
};

TEST_F(CloudPeers, ASignInEndsInStoredSecretsAndNowhereElse) {
    testing::internal::CaptureStderr();
    const auto account = cloud_login(m_env);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(m_browser.finish());
    EXPECT_EQ(account, Result<CloudAccount>(CloudAccount{"Ada Lovelace", "ada@example.test"}));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(cloud_account(m_env).value(), (CloudAccount{"Ada Lovelace", "ada@example.test"}));
    EXPECT_EQ(read_secret(m_store, "account").value(), R"({"name":"Ada Lovelace","email":"ada@example.test"})");

    const auto refresh_token = read_secret(m_store, "refresh_token").value();
    ASSERT_TRUE(refresh_token.has_value());
    EXPECT_EQ(files_holding(*refresh_token), std::vector<std::string>{});
    const auto access_token = get_access_token(m_env);
    ASSERT_TRUE(access_token) << access_token.error();
    EXPECT_EQ(files_holding(*access_token), std::vector<std::string>{});
    const auto rotated = read_secret(m_store, "refresh_token").value();
    EXPECT_NE(rotated, refresh_token);
    EXPECT_EQ(files_holding(*rotated), std::vector<std::string>{});
}

TEST_F(CloudPeers, BackupListRestoreAndDelete) {
    sign_in();
    const auto workspace = make_workspace("Handbuch");
    const auto blob = cloud_backup(m_env, workspace.string());
    ASSERT_TRUE(blob) << blob.error();
    EXPECT_TRUE(blob->starts_with("ada/")) << *blob;
    EXPECT_TRUE(blob->ends_with("_Handbuch.zip")) << *blob;
    EXPECT_EQ(temporary_files(), std::vector<std::string>{});

    const auto listed = cloud_list_backups(m_env);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1U);
    EXPECT_EQ((*listed)[0].name, *blob);
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), (m_work / "expected.zip").string()));
    EXPECT_EQ((*listed)[0].size, fs::file_size(m_work / "expected.zip"));
    EXPECT_FALSE((*listed)[0].last_modified.empty());

    const auto parent = m_work / "restored";
    fs::create_directories(parent);
    const auto restored = cloud_restore(m_env, *blob, parent.string());
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(fs::path(*restored).parent_path(), parent);
    EXPECT_EQ(tree_of(*restored), tree_of(workspace));
    EXPECT_EQ(temporary_files(), std::vector<std::string>{});

    EXPECT_EQ(cloud_delete_backup(m_env, *blob), Result<void>());
    EXPECT_EQ(cloud_list_backups(m_env), Result<std::vector<BackupEntry>>(std::vector<BackupEntry>{}));
    EXPECT_EQ(cloud_restore(m_env, "eve/1_other.zip", parent.string()),
              Result<std::string>(fail("backup service: HTTP 403 Forbidden")));
}

TEST_F(CloudPeers, TwoBackupsStartedTogetherRefreshOneAfterTheOther) {
    sign_in();
    const auto first_workspace = make_workspace("one");
    const auto second_workspace = make_workspace("two");
    // The provider rotates refresh tokens and revokes the sign-in when a used one comes back: both
    // succeed only if the second refresh sends the token the first one stored.
    auto first = std::async(std::launch::async, [&] { return cloud_backup(m_env, first_workspace.string()); });
    auto second = std::async(std::launch::async, [&] { return cloud_backup(m_env, second_workspace.string()); });
    const auto first_blob = first.get();
    const auto second_blob = second.get();
    ASSERT_TRUE(first_blob) << first_blob.error();
    ASSERT_TRUE(second_blob) << second_blob.error();
    EXPECT_NE(*first_blob, *second_blob);
    const auto listed = cloud_list_backups(m_env);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->size(), 2U);
    for (const auto& entry : *listed)
        EXPECT_EQ(cloud_delete_backup(m_env, entry.name), Result<void>());
    EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

TEST_F(CloudPeers, ARejectedRefreshClearsTheSignIn) {
    sign_in();
    ASSERT_TRUE(write_secret(m_store, "refresh_token", "a-token-the-provider-never-issued"));
    testing::internal::CaptureStderr();
    const auto listed = cloud_list_backups(m_env);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed, Result<std::vector<BackupEntry>>(
                          fail("the saved sign-in is no longer valid \u2014 please sign in again")));
    EXPECT_EQ(errors, "cloud: refresh token rejected (grant request is invalid) \u2014 clearing the stored login\n");
    EXPECT_EQ(read_secret(m_store, "refresh_token").value(), std::nullopt);
    EXPECT_EQ(cloud_account(m_env).value(), std::nullopt);
    EXPECT_EQ(cloud_list_backups(m_env), Result<std::vector<BackupEntry>>(fail("not signed in")));
}

// Another process holding the refresh lock keeps a backup command waiting, but not a sign-out, which
// deletes the sign-in from the keyring at once; the command then finds nobody signed in.
TEST_F(CloudPeers, SignOutGoesAheadOfACommandWaitingForTheRefreshLock) {
    sign_in();
    auto held = acquire_refresh_lock(std::chrono::seconds(1));
    ASSERT_TRUE(held.file.has_value());
    auto listed = std::async(std::launch::async, [&] { return cloud_list_backups(m_env); });
    auto signed_out = std::async(std::launch::async, [&] { cloud_sign_out(m_env); });
    // Generous: a sign-out that waited for the lock would wait until it is released below.
    EXPECT_EQ(signed_out.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(read_secret(m_store, "refresh_token").value(), std::nullopt);
    EXPECT_EQ(cloud_account(m_env).value(), std::nullopt);
    held.file.reset();
    signed_out.get();
    EXPECT_EQ(listed.get(), Result<std::vector<BackupEntry>>(fail("not signed in")));
}

// The second instance's roles, run only when the two-instance tests below start this program again.
TEST_F(CloudPeers, SecondInstance) {
    const char* role = std::getenv(instance_role_variable);
    if (!role)
        GTEST_SKIP() << "the second instance of the two-instance tests";
    const std::string wanted = role;
    if (wanted == "refresh-until-signed-out") {
        // Each refresh rotates the stored token; the other instance's sign-out must stop them for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const auto listed = cloud_list_backups(m_env);
            if (!listed) {
                EXPECT_EQ(listed.error(), "not signed in");
                break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sign-out was undone";
        }
    } else if (wanted == "hold-the-stored-sign-in") {
        // Holds the stored sign-in's lock as an instance does around its check and store, a while longer.
        const auto lock = lock_stored_sign_in();
        write_whole_file(m_work / "held", "");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        write_whole_file(m_work / "released", "");
    } else if (wanted == "refresh-rejected") {
        testing::internal::CaptureStderr();
        (void)cloud_list_backups(m_env);
        (void)testing::internal::GetCapturedStderr();
    } else {
        FAIL() << "no role " << wanted;
    }
}

// The stored sign-in's lock is one for all of the user's instances: a sign-out waits while another instance
// checks and stores.
TEST_F(CloudPeers, TwoInstancesTakeTurnsOnTheStoredSignIn) {
    sign_in();
    fs::remove(m_work / "held");
    fs::remove(m_work / "released");
    SecondInstance holding("hold-the-stored-sign-in");
    for (int wait = 0; wait < 600 && !fs::exists(m_work / "held"); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(m_work / "held"));
    cloud_sign_out(m_env);
    EXPECT_TRUE(fs::exists(m_work / "released")) << "the sign-out did not wait for the other instance";
    EXPECT_TRUE(holding.succeeded());
    EXPECT_EQ(read_secret(m_store, "refresh_token").value(), std::nullopt);
}

// Two instances of the app: one refreshes again and again while the other signs out. The refresh that was
// under way stores nothing once the sign-in is gone, so the sign-out holds.
TEST_F(CloudPeers, TwoInstancesNeverUndoASignOut) {
    for (int round = 0; round < 6; ++round) {
        sign_in();
        SecondInstance refreshing("refresh-until-signed-out");
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 90 * round));
        cloud_sign_out(m_env);
        EXPECT_TRUE(refreshing.succeeded()) << "round " << round;
        EXPECT_EQ(read_secret(m_store, "refresh_token").value(), std::nullopt) << "round " << round;
        EXPECT_EQ(read_secret(m_store, "account").value(), std::nullopt) << "round " << round;
    }
}

// One instance's stored sign-in is rejected while the other signs in anew: the rejection clears only the
// sign-in it redeemed, never the fresh one.
TEST_F(CloudPeers, TwoInstancesKeepAFreshSignInThatARejectedRefreshMeets) {
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(write_secret(m_store, "refresh_token", "a-token-the-provider-never-issued"));
        SecondInstance rejected("refresh-rejected");
        sign_in();
        EXPECT_TRUE(rejected.succeeded()) << "round " << round;
        EXPECT_NE(read_secret(m_store, "refresh_token").value(), std::nullopt) << "round " << round;
        const auto listed = cloud_list_backups(m_env);
        EXPECT_TRUE(listed) << "round " << round << ": " << listed.error();
    }
}

TEST_F(CloudPeers, RedirectFailuresStoreNothing) {
    struct Case {
        std::string mode;
        std::chrono::milliseconds timeout;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // A redirect with another state is answered and ignored; the wait goes on until its time is up.
        {"forge-state", std::chrono::seconds(3), "login timed out \u2014 no response from the browser"},
        {"deny", std::chrono::seconds(60), "login was denied: access_denied"},
        {"ignore", std::chrono::seconds(2), "login timed out \u2014 no response from the browser"},
    };
    for (const auto& test : cases) {
        m_browser.mode = test.mode;
        m_env.config.redirect_timeout = test.timeout;
        EXPECT_EQ(cloud_login(m_env), Result<CloudAccount>(fail(test.expected))) << test.mode;
        EXPECT_TRUE(m_browser.finish()) << test.mode;
        EXPECT_EQ(read_secret(m_store, "refresh_token").value(), std::nullopt) << test.mode;
        EXPECT_EQ(read_secret(m_store, "account").value(), std::nullopt) << test.mode;
    }
}

} // namespace
} // namespace quorvel::cloud
