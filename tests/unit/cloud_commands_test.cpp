// The cloud rows of the command table: names, argument decoding, sync and task answers and reply forms,
// over the in-memory credential store installed as the platform would install its keyring.
#include "../cloud/memory_credential_store.hpp"
#include "app/commands.hpp"
#include "cloud/cloud_commands.hpp"
#include "cloud/secret_store.hpp"
#include "lib/command_payload.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quorvel::cloud {
namespace {

// A browser launcher whose open always fails, so cloud_login is checked without a browser; the
// failure shows this text after "could not open browser: ".
class NoBrowser final : public BrowserLauncher {
public:
    Result<void> open(const std::string&) override { return fail("no browser in this test"); }
};

// Renders a reply as its status word and its text body; std::get throws if the body holds another
// alternative.
std::string show(const Reply& reply) {
    return (reply.status == Reply::Status::Success ? "success " : "failure ") + std::get<std::string>(reply.body);
}

// handled is false for a name the dispatcher does not know; answered_at_once tells whether the
// reply was ready when invoke_handler returned.
struct Answer {
    bool handled = false;
    bool answered_at_once = false;
    std::string reply;
};

// Calls the dispatcher and waits for the answer, noting whether it came before the call returned.
Answer call(const std::string& name, const std::string& payload) {
    // The promise sits behind a shared pointer so that every copy of the reply callback refers to
    // the same live promise.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto future = promise->get_future();
    Answer answer;
    answer.handled = invoke_handler(
        Invocation{name, parse_payload(payload).value(), [promise](Reply reply) { promise->set_value(show(reply)); }});
    // An unknown name returns without waiting, leaving the reply empty.
    if (!answer.handled)
        return answer;
    // A zero-length wait only checks readiness; future.get then blocks until a reply that comes
    // later arrives.
    answer.answered_at_once = future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    answer.reply = future.get();
    return answer;
}

class CloudCommands : public ::testing::Test {
protected:
    // Installs the cloud services once for the whole suite. Ownership of the store passes to them,
    // so s_store is a plain pointer kept only to inspect and reset the store.
    static void SetUpTestSuite() {
        auto store = std::make_unique<MemoryCredentialStore>();
        s_store = store.get();
        install_cloud_services(std::move(store), std::make_unique<NoBrowser>());
    }
    // Each test starts signed out, so secrets from an earlier test do not carry over.
    void SetUp() override { cloud_logout(*s_store); }

    static MemoryCredentialStore* s_store;
};

MemoryCredentialStore* CloudCommands::s_store = nullptr;

// Extra payload members, such as path for cloud_account or cloud_login, are ignored, and
// cloud_logout accepts an empty array. Missing or mistyped arguments fail with the argument's name
// and the command's name. sync is checked only where it is true, so false leaves the timing open.
TEST_F(CloudCommands, Answers) {
    struct Case {
        std::string description;
        std::string name;
        std::string payload;
        std::string stored_account; // empty: none stored
        std::string reply;
        bool sync;
    };
    const std::vector<Case> cases = {
        {"account when nobody is signed in", "cloud_account", "{}", "", "success null", false},
        {"stored account", "cloud_account", R"({"path":"ignored"})", R"({"email":"","name":"Ada"})",
         R"(success {"name":"Ada","email":""})", false},
        {"stored account text that is not JSON", "cloud_account", "{}", "garbage", "success null", false},
        {"logout", "cloud_logout", "[]", R"({"name":"Ada","email":""})", "success null", true},
        {"list when nobody is signed in", "cloud_list_backups", "{}", "", R"(failure "not signed in")", false},
        {"backup when nobody is signed in", "cloud_backup", R"({"path":"/w"})", "", R"(failure "not signed in")",
         false},
        {"backup without path", "cloud_backup", "{}", "",
         R"(failure "invalid args `path` for command `cloud_backup`: command cloud_backup missing required key path")",
         false},
        {"restore with a number as blob name", "cloud_restore", R"({"blobName":5,"parent":"/p"})", "",
         R"(failure "invalid args `blobName` for command `cloud_restore`: invalid type: integer `5`, expected a string")",
         false},
        {"restore without parent", "cloud_restore", R"({"blobName":"u/1_ws.zip"})", "",
         R"(failure "invalid args `parent` for command `cloud_restore`: command cloud_restore missing required key parent")",
         false},
        {"delete when nobody is signed in", "cloud_delete_backup", R"({"blobName":"b"})", "",
         R"(failure "not signed in")", false},
        {"login with a browser that cannot open", "cloud_login", R"({"path":"extra"})", "",
         R"(failure "could not open browser: no browser in this test")", false},
    };
    for (const auto& test : cases) {
        cloud_logout(*s_store);
        if (!test.stored_account.empty()) {
            ASSERT_TRUE(write_secret(*s_store, "account", test.stored_account));
        }
        const auto answer = call(test.name, test.payload);
        EXPECT_TRUE(answer.handled) << test.description;
        EXPECT_EQ(answer.reply, test.reply) << test.description;
        if (test.sync) {
            EXPECT_TRUE(answer.answered_at_once) << test.description;
        }
    }
    // The loop logs out before each case, and the last case, a failed login, stored no account.
    EXPECT_EQ(read_secret(*s_store, "account").value(), std::nullopt);
}

// Names are compared exactly: a different case, a trailing space, an extra letter or a prefix is
// not handled.
TEST_F(CloudCommands, NamesMatchExactly) {
    for (const std::string name : {"Cloud_login", "cloud_login ", "cloud_backups", "cloud"})
        EXPECT_FALSE(call(name, "{}").handled) << name;
}

// Logout answers before the call returns and deletes both the refresh token and the account.
TEST_F(CloudCommands, LogoutRunsAtOnceAndDeletesTheSignIn) {
    ASSERT_TRUE(write_secret(*s_store, "refresh_token", "rt"));
    ASSERT_TRUE(write_secret(*s_store, "account", "{}"));
    const auto answer = call("cloud_logout", "{}");
    EXPECT_TRUE(answer.answered_at_once);
    EXPECT_EQ(answer.reply, "success null");
    EXPECT_EQ(s_store->entries(), (std::map<std::string, std::string>{}));
}

// Replies are compact JSON written in member order, with a backup list written as three parallel
// arrays.
TEST(CloudReplies, RecordsAreWrittenCompactInTheirMemberOrder) {
    std::string out;
    write_reply_json(out, CloudAccount{"N", "e@x"});
    out += ' ';
    write_reply_json(out, BackupList{{{"u/1_ws.zip", 2048, "2026-12-01"}}});
    EXPECT_EQ(out,
              R"({"name":"N","email":"e@x"} {"names":["u/1_ws.zip"],"sizes":[2048],"lastModified":["2026-12-01"]})");
}

} // namespace
} // namespace quorvel::cloud
