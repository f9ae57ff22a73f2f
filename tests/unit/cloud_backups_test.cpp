// The backup commands against one local HTTPS peer that plays the identity provider, the backup service
// and the blob storage, with real workspace folders and archives.
#include "../cloud/tls_peer.hpp"

#include "../cloud/memory_credential_store.hpp"
#include "cloud/backups.hpp"
#include "cloud/secret_store.hpp"
#include "lib/workspace_archive.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace quorvel::cloud {
namespace {

using testing_peer::PeerAnswer;
using testing_peer::PeerRequest;
using testing_peer::TlsPeer;
namespace fs = std::filesystem;

// The service's answers, set by each test; the peer routes by method and path.
struct Service {
    // The access token in this answer is what later requests must carry as "Bearer access-1".
    PeerAnswer token{200, R"({"access_token":"access-1"})", {}};
    PeerAnswer list{200, R"({"backups":[]})", {}};
    // Empty until SetUp, because the upload address has to contain the peer's base URL.
    PeerAnswer upload_url;
    PeerAnswer upload{201, "", {}};
    PeerAnswer download_url;
    PeerAnswer download{200, "", {}};
    // Delete succeeds on any JSON body, so an empty object is enough here.
    PeerAnswer remove{200, "{}", {}};
    // Runs while the peer serves a blob upload and before it answers, so a test can look at the
    // temporary folder during the transfer.
    std::function<void()> on_upload;
};

// Fixture that points a CloudEnv at the local peer and stores a refresh token so the commands
// count as signed in. Each test also gets its own folder under the system temporary directory.
class Backups : public ::testing::Test {
protected:
    Backups()
        : m_peer([this](const PeerRequest& request) {
              const std::string& target = request.target;
              if (target == "/tenant/oauth2/v2.0/token")
                  return m_service.token;
              if (target == "/api/backups" && request.method == "GET")
                  return m_service.list;
              if (target == "/api/backups/upload-url")
                  return m_service.upload_url;
              if (target == "/api/backups/download-url")
                  return m_service.download_url;
              if (target == "/api/backups/delete")
                  return m_service.remove;
              if (target.starts_with("/blob/") && request.method == "PUT") {
                  if (m_service.on_upload)
                      m_service.on_upload();
                  return m_service.upload;
              }
              if (target.starts_with("/blob/") && request.method == "GET")
                  return m_service.download;
              return PeerAnswer{404, "", {}};
          }) {}

    void SetUp() override {
        // The process id and the test name keep concurrent runs and tests from sharing a root, and
        // remove_all clears anything a crashed run left behind.
        m_root = fs::temp_directory_path() / ("quorvel-backups-test-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // run is set as XDG_RUNTIME_DIR just below; the tests expect the commands' temporary
        // archives and lock files there, which is the folder temporary_files inspects.
        fs::create_directories(m_root / "run");
        ::setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        // The stored refresh token is what makes the commands see a sign-in; CommandsNeedASignIn
        // removes it with cloud_logout.
        ASSERT_TRUE(write_secret(m_store, "refresh_token", "refresh-1"));
        m_env.config.authority = m_peer.base_url() + "/tenant";
        m_env.config.client_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
        m_env.config.api_base = m_peer.base_url() + "/api";
        // The peer's CA file lets the HTTPS client accept the peer's certificate.
        m_env.config.ca_file = m_peer.ca_file();
        // The environment holds only a pointer, so m_store has to outlive every command call,
        // which the fixture's lifetime gives.
        m_env.store = &m_store;
        // The returned blobName u/1_ws.zip is what a successful cloud_backup replies with.
        m_service.upload_url = {
            200, R"({"uploadUrl":")" + m_peer.base_url() + R"(/blob/u/1_ws.zip?sig=x","blobName":"u/1_ws.zip"})", {}};
        m_service.download_url = {200, R"({"downloadUrl":")" + m_peer.base_url() + R"(/blob/u/1_ws.zip?sig=x"})", {}};
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_root);
    }

    // Builds a small workspace whose files cover the harder archive cases: non-ASCII text, binary
    // bytes with a NUL, an empty file and a nested folder.
    fs::path make_workspace(const std::string& name) {
        const auto folder = m_root / name;
        write_whole_file(folder / "manifest.json", "{\n  \"version\": 1,\n  \"pages\": []\n}");
        write_whole_file(folder / "pages" / "a1.json", R"([{"type":"paragraph","content":"Grüße"}])");
        // The explicit length 10 keeps the bytes after the NUL; built from the literal alone, the
        // string would stop after 8 bytes.
        write_whole_file(folder / "assets" / "cover.png", std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
        write_whole_file(folder / "notes" / "deep" / "empty.txt", "");
        return folder;
    }

    // What lies in the temporary folder besides the lock files, which stay there between runs.
    std::vector<std::string> temporary_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root / "run"))
            if (entry.path().filename() != "quorvel-docs-refresh.lock" &&
                entry.path().filename() != "quorvel-docs-sign-in.lock")
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Picks the recorded peer requests whose target begins with prefix. "/api/backups" also
    // matches the upload-url, download-url and delete paths.
    std::vector<PeerRequest> requests_to(std::string_view prefix) const {
        std::vector<PeerRequest> found;
        for (const auto& request : m_peer.requests())
            if (request.target.starts_with(prefix))
                found.push_back(request);
        return found;
    }

    // Declared before m_peer, so it is built before the peer and destroyed after it, and the
    // peer's handler always reads a live object.
    Service m_service;
    TlsPeer m_peer;
    MemoryCredentialStore m_store;
    CloudEnv m_env;
    fs::path m_root;
};

// Parses the list answer with no peer involved. Each element of a top-level backups array yields
// one entry, and members of the wrong type or out of range fall back to empty text or 0. The last
// duplicate member wins even when its value has the wrong type, so "size":"2" after "size":1 gives
// 0.
TEST(BackupEntries, FromTheServicesListAnswer) {
    struct Case {
        std::string description;
        std::string answer;
        std::vector<BackupEntry> expected;
    };
    // 18446744073709551616 is 2^64, one past the largest 64-bit size, so it gives 0, while
    // 18446744073709551615 is kept.
    const std::vector<Case> cases = {
        {"known members, others ignored",
         R"({"backups":[{"name":"u/1_ws.zip","size":2048,"lastModified":"2026-12-01T10:00:00Z","extra":{"size":1}}]})",
         {{"u/1_ws.zip", 2048, "2026-12-01T10:00:00Z"}}},
        {"members of another type or missing give the defaults",
         R"({"backups":[{"size":-5},{"size":1.5,"name":7},12,[{"name":"inner"}],{"name":["n"],"lastModified":null},
                        {"size":18446744073709551616}]})",
         {{"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
        {"the largest size", R"({"backups":[{"size":18446744073709551615}]})", {{"", 18446744073709551615ULL, ""}}},
        {"escapes in texts", R"({"backups":[{"name":"u/\"\u00e4\ud83d\ude00\".zip"}]})", {{"u/\"ä😀\".zip", 0, ""}}},
        {"the last of duplicate members wins",
         R"({"backups":[{"name":"a","name":"b","size":1,"size":"2","lastModified":"x","lastModified":"y"}]})",
         {{"b", 0, "y"}}},
        {"a later backups member replaces an earlier list",
         R"({"backups":[{"name":"a"}],"other":[{"name":"o"}],"backups":[{"name":"b"},{"name":"c"}]})",
         {{"b", 0, ""}, {"c", 0, ""}}},
        {"a later backups member that is no list leaves none", R"({"backups":[{"name":"a"}],"backups":{}})", {}},
        {"lists of other members give no entries", R"({"items":[{"name":"a"}],"more":{"backups":[{"name":"b"}]}})", {}},
        {"answer not an object", R"([{"backups":[{"name":"a"}]}])", {}},
        {"an empty list", R"({"backups":[]})", {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(backups_from_answer(test.answer), Result<std::vector<BackupEntry>>(test.expected))
            << test.description;
    }
    // Text after the object is a parse error. Column 28 is the 'x' after the closing brace and the
    // space, and the parser's own message follows the prefix "error decoding response body: ".
    EXPECT_EQ(backups_from_answer(R"({"backups":[{"name":"a"}]} x)"),
              Result<std::vector<BackupEntry>>(
                  fail("error decoding response body: [json.exception.parse_error.101] parse error at line 1, column "
                       "28: syntax error while parsing value - invalid literal; last read: '\"a\"}]} x'; expected end "
                       "of input")));
}

TEST(BackupEntries, WrittenAsColumns) {
    const std::vector<std::pair<BackupList, std::string>> cases = {
        {{}, R"({"names":[],"sizes":[],"lastModified":[]})"},
        {{{{"u/\"a\"\n\x01ä.zip", 18446744073709551615ULL, "d\\"}, {"u/2_b.zip", 0, ""}}},
         R"({"names":["u/\"a\"\n\u0001ä.zip","u/2_b.zip"],"sizes":[18446744073709551615,0],"lastModified":["d\\",""]})"},
    };
    for (const auto& [list, expected] : cases) {
        std::string out = "[";
        write_backup_list(out, list);
        EXPECT_EQ(out, "[" + expected);
    }
}

// The workspace name is the path's last real component, ignoring a trailing slash or ".". A root,
// a ".." or an empty path gives "workspace", and a byte that is not UTF-8 becomes U+FFFD.
TEST(BackupNames, WorkspaceNameAndRestoreStem) {
    const std::vector<std::pair<std::string, std::string>> workspace_names = {
        {"/home/u/ws", "ws"},
        {"/home/u/ws/", "ws"},
        {"/home/u/ws/.", "ws"},
        {"/", "workspace"},
        {"/home/..", "workspace"},
        {"", "workspace"},
        {"/home/Notiz\xff", "Notiz\uFFFD"},
    };
    for (const auto& [path, expected] : workspace_names)
        EXPECT_EQ(backup_workspace_name(path), expected) << path;
    // The restore stem drops the folder part and lowercase .zip suffixes, both of them in
    // a.zip.zip, but not .ZIP. A stem that is empty, "." or "..", as u/...zip leaves after
    // dropping .zip, or one with a NUL byte gives "backup", while "C:x" is kept.
    const std::vector<std::pair<std::string, std::string>> stems = {
        {"u/1_ws.zip", "1_ws"}, {"a.zip.zip", "a"},
        {"a.ZIP", "a.ZIP"},     {"plain", "plain"},
        {"u/..", "backup"},     {"u/.", "backup"},
        {"u/.zip", "backup"},   {"u/", "backup"},
        {"u/...zip", "backup"}, {std::string("u/a\0b.zip", 9), "backup"},
        {"u/C:x.zip", "C:x"},
    };
    for (const auto& [blob, expected] : stems)
        EXPECT_EQ(restore_stem(blob), expected) << blob;
}

// The account is read from the store. Stored text that is not JSON counts as no account and stays
// in the store, while a failing read returns the store's own error text.
TEST_F(Backups, AccountFromTheStore) {
    EXPECT_EQ(cloud_account(m_env).value(), std::nullopt);
    ASSERT_TRUE(write_secret(m_store, "account", R"({"name":"Ada","email":""})"));
    EXPECT_EQ(cloud_account(m_env).value(), (CloudAccount{"Ada", ""}));
    ASSERT_TRUE(write_secret(m_store, "account", "not json"));
    const auto before = m_store.entries();
    EXPECT_EQ(cloud_account(m_env).value(), std::nullopt);
    EXPECT_EQ(m_store.entries(), before);
    m_store.fail_on(MemoryCredentialStore::Operation::GetSecret, "account.0", "keyring locked");
    EXPECT_EQ(cloud_account(m_env), (Result<std::optional<CloudAccount>>(fail("keyring locked"))));
}

// A 200 list answer that is not an object, or that lacks a backups array, gives an empty list. A
// non-200 status fails with the code and its reason phrase, or "<unknown status code>" for 420,
// and a body that is not JSON fails with the parser's message.
TEST_F(Backups, ListAnswers) {
    struct Case {
        std::string description;
        PeerAnswer answer;
        Result<std::vector<BackupEntry>> expected;
    };
    const std::vector<Case> cases = {
        {"three elements",
         {200, R"({"backups":[{"name":"u/1_ws.zip","size":2048,"lastModified":"d"},{"size":-1},3]})", {}},
         std::vector<BackupEntry>{{"u/1_ws.zip", 2048, "d"}, {"", 0, ""}, {"", 0, ""}}},
        {"no backups member", {200, R"({"items":[]})", {}}, std::vector<BackupEntry>{}},
        {"backups not an array", {200, R"({"backups":{}})", {}}, std::vector<BackupEntry>{}},
        {"answer not an object", {200, "[1]", {}}, std::vector<BackupEntry>{}},
        {"forbidden", {403, "", {}}, fail("backup service: HTTP 403 Forbidden")},
        {"status without a phrase", {420, "", {}}, fail("backup service: HTTP 420 <unknown status code>")},
        {"not JSON",
         {200, "<html>", {}},
         fail("error decoding response body: [json.exception.parse_error.101] parse error at line 1, column 1: "
              "syntax error while parsing value - invalid literal; last read: '<'")},
    };
    for (const auto& test : cases) {
        m_service.list = test.answer;
        EXPECT_EQ(cloud_list_backups(m_env), test.expected) << test.description;
    }
    // Every case, failures included, sends exactly one list request, and the first carries the
    // access token from the token answer.
    const auto lists = requests_to("/api/backups");
    ASSERT_EQ(lists.size(), cases.size());
    EXPECT_EQ(lists[0].headers.at("authorization"), "Bearer access-1");
}

TEST_F(Backups, CommandsNeedASignIn) {
    // Without the stored sign-in, every command fails before it sends any request or writes any
    // temporary file.
    cloud_logout(m_store);
    const auto workspace = make_workspace("ws");
    EXPECT_EQ(cloud_list_backups(m_env), Result<std::vector<BackupEntry>>(fail("not signed in")));
    EXPECT_EQ(cloud_backup(m_env, workspace.string()), Result<std::string>(fail("not signed in")));
    EXPECT_EQ(cloud_restore(m_env, "u/1_ws.zip", m_root.string()), Result<std::string>(fail("not signed in")));
    EXPECT_EQ(cloud_delete_backup(m_env, "u/1_ws.zip"), Result<void>(fail("not signed in")));
    EXPECT_TRUE(m_peer.requests().empty());
    EXPECT_TRUE(temporary_files().empty());
}

// The archive may exist only during the upload and with owner read and write alone, mode 0600. The
// trailing slash on the path still yields the workspace name ws.
TEST_F(Backups, BackupUploadsThePrivateArchiveAndRemovesIt) {
    const auto workspace = make_workspace("ws");
    std::vector<fs::perms> modes;
    // Collects the mode of each temporary file at the moment the blob PUT arrives; exactly one
    // mode is expected.
    m_service.on_upload = [&] {
        for (const auto& name : temporary_files())
            modes.push_back(fs::status(m_root / "run" / name).permissions());
    };
    EXPECT_EQ(cloud_backup(m_env, workspace.string() + "/"), Result<std::string>("u/1_ws.zip"));
    EXPECT_EQ(modes, (std::vector<fs::perms>{fs::perms::owner_read | fs::perms::owner_write}));
    EXPECT_TRUE(temporary_files().empty());

    // The address request is JSON with the bearer token. The blob PUT goes to the returned URL
    // with its query, as a BlockBlob of type application/zip and with no authorization header.
    const auto url_requests = requests_to("/api/backups/upload-url");
    ASSERT_EQ(url_requests.size(), 1U);
    EXPECT_EQ(url_requests[0].body, R"({"workspaceName":"ws"})");
    EXPECT_EQ(url_requests[0].headers.at("authorization"), "Bearer access-1");
    EXPECT_EQ(url_requests[0].headers.at("content-type"), "application/json");

    const auto uploads = requests_to("/blob/");
    ASSERT_EQ(uploads.size(), 1U);
    EXPECT_EQ(uploads[0].target, "/blob/u/1_ws.zip?sig=x");
    EXPECT_EQ(uploads[0].headers.at("x-ms-blob-type"), "BlockBlob");
    EXPECT_EQ(uploads[0].headers.at("content-type"), "application/zip");
    EXPECT_EQ(uploads[0].headers.count("authorization"), 0U);

    // The uploaded bytes are the workspace's archive: unpacked, they equal the folder.
    write_whole_file(m_root / "uploaded" / "got.zip", uploads[0].body);
    const auto restored =
        quorvel::import_workspace((m_root / "uploaded" / "got.zip").string(), (m_root / "uploaded").string());
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(tree_of(*restored), tree_of(workspace));
}

// Each case alters a copy of the default answers. A failing token request reports the provider's
// body text after "login service: " rather than its status. An uploadUrl that is missing or not a
// string both give "no upload url".
TEST_F(Backups, BackupFailuresLeaveNoTemporaryFile) {
    struct Case {
        std::string description;
        std::function<void(Service&)> prepare;
        Result<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"upload forbidden",
         [](Service& s) {
             s.upload = {403, "", {}};
         },
         fail("upload failed: HTTP 403 Forbidden")},
        {"no upload url",
         [](Service& s) {
             s.upload_url = {200, R"({"blobName":"b"})", {}};
         },
         fail("no upload url")},
        {"upload url of another type",
         [](Service& s) {
             s.upload_url = {200, R"({"uploadUrl":5})", {}};
         },
         fail("no upload url")},
        {"service refuses",
         [](Service& s) {
             s.upload_url = {401, "", {}};
         },
         fail("backup service: HTTP 401 Unauthorized")},
        {"provider unavailable",
         [](Service& s) {
             s.token = {503, "busy", {}};
         },
         fail("login service: busy")},
    };
    const auto workspace = make_workspace("ws");
    for (const auto& test : cases) {
        // Copying the whole Service, the on_upload hook included, lets each case start again from
        // the SetUp answers.
        const Service saved = m_service;
        test.prepare(m_service);
        EXPECT_EQ(cloud_backup(m_env, workspace.string()), test.expected) << test.description;
        EXPECT_TRUE(temporary_files().empty()) << test.description;
        m_service = saved;
    }
}

// When the upload address answer has no blobName, the upload still runs and the command replies
// with empty text instead of failing.
TEST_F(Backups, BackupWithoutABlobNameRepliesEmpty) {
    m_service.upload_url = {200, R"({"uploadUrl":")" + m_peer.base_url() + R"(/blob/x"})", {}};
    EXPECT_EQ(cloud_backup(m_env, make_workspace("ws").string()), Result<std::string>(""));
}

// The archive is built before any call to the backup service, and its error is passed on
// unchanged. The comparison uses another destination, so it holds only while that text does not
// name the destination path.
TEST_F(Backups, BackupOfAMissingFolderFailsWithTheArchiveText) {
    const auto result = cloud_backup(m_env, (m_root / "missing").string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              quorvel::export_workspace((m_root / "missing").string(), (m_root / "x.zip").string()).error());
    EXPECT_TRUE(temporary_files().empty());
    EXPECT_TRUE(requests_to("/api/").empty());
}

// Two restores of the same blob into one parent give 1_ws and then 1_ws-1, each an exact copy of
// the workspace, and no temporary archive is left behind.
TEST_F(Backups, RestoreMakesANewFolderEachTime) {
    const auto workspace = make_workspace("ws");
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), (m_root / "archive.zip").string()));
    m_service.download = {200, read_whole_file(m_root / "archive.zip"), {}};
    const auto parent = m_root / "parent";
    fs::create_directories(parent);

    EXPECT_EQ(cloud_restore(m_env, "u/1_ws.zip", parent.string()), Result<std::string>((parent / "1_ws").string()));
    EXPECT_EQ(cloud_restore(m_env, "u/1_ws.zip", parent.string()), Result<std::string>((parent / "1_ws-1").string()));
    EXPECT_EQ(tree_of(parent / "1_ws"), tree_of(workspace));
    EXPECT_EQ(tree_of(parent / "1_ws-1"), tree_of(workspace));
    EXPECT_TRUE(temporary_files().empty());

    const auto url_requests = requests_to("/api/backups/download-url");
    ASSERT_EQ(url_requests.size(), 2U);
    // The download address is requested with the blob name in a JSON body, and the blob GET
    // carries no authorization header.
    EXPECT_EQ(url_requests[0].body, R"({"blobName":"u/1_ws.zip"})");
    EXPECT_EQ(requests_to("/blob/")[0].headers.count("authorization"), 0U);
}

// The blob name u/.. has no usable stem, so the restored folder is named backup.
TEST_F(Backups, RestoreOfAnUnsafeBlobNameUsesBackupZip) {
    const auto workspace = make_workspace("ws");
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), (m_root / "archive.zip").string()));
    m_service.download = {200, read_whole_file(m_root / "archive.zip"), {}};
    const auto parent = m_root / "parent";
    fs::create_directories(parent);
    EXPECT_EQ(cloud_restore(m_env, "u/..", parent.string()), Result<std::string>((parent / "backup").string()));
    EXPECT_TRUE(temporary_files().empty());
}

// The temporary folder may be shared: whatever already has the archive's name, a link planted by another
// user included, is neither followed nor removed.
TEST_F(Backups, RestoreLeavesWhatHasTheArchivesNameAlone) {
    // The link carries the blob's stem plus .zip. The restore still succeeds, the link's target
    // keeps its text, and the link is the only file left in the folder.
    const auto workspace = make_workspace("ws");
    ASSERT_TRUE(quorvel::export_workspace(workspace.string(), (m_root / "archive.zip").string()));
    m_service.download = {200, read_whole_file(m_root / "archive.zip"), {}};
    const auto parent = m_root / "parent";
    fs::create_directories(parent);
    write_whole_file(m_root / "victim", "keep me");
    fs::create_symlink(m_root / "victim", m_root / "run" / "1_ws.zip");
    EXPECT_EQ(cloud_restore(m_env, "u/1_ws.zip", parent.string()), Result<std::string>((parent / "1_ws").string()));
    EXPECT_EQ(read_whole_file(m_root / "victim"), "keep me");
    EXPECT_TRUE(fs::is_symlink(m_root / "run" / "1_ws.zip"));
    EXPECT_EQ(temporary_files(), std::vector<std::string>{"1_ws.zip"});
}

// Each failure keeps its own text. For a body that is not an archive, the expected text is what
// import_workspace reports for the same bytes imported elsewhere, so that text must not depend on
// the paths.
TEST_F(Backups, RestoreFailures) {
    struct Case {
        std::string description;
        std::function<void(Service&)> prepare;
        std::string expected; // empty: the archive reader's text
    };
    const std::vector<Case> cases = {
        {"download not found",
         [](Service& s) {
             s.download = {404, "", {}};
         },
         "download failed: HTTP 404 Not Found"},
        {"no download url",
         [](Service& s) {
             s.download_url = {200, "{}", {}};
         },
         "no download url"},
        {"service error",
         [](Service& s) {
             s.download_url = {500, "", {}};
         },
         "backup service: HTTP 500 Internal Server Error"},
        {"not an archive",
         [](Service& s) {
             s.download = {200, "this is not a zip", {}};
         },
         ""},
    };
    const auto parent = m_root / "parent";
    fs::create_directories(parent);
    write_whole_file(m_root / "not.zip", "this is not a zip");
    const auto archive_error =
        quorvel::import_workspace((m_root / "not.zip").string(), (m_root / "elsewhere").string());
    ASSERT_FALSE(archive_error);
    for (const auto& test : cases) {
        const Service saved = m_service;
        test.prepare(m_service);
        const auto restored = cloud_restore(m_env, "u/1_ws.zip", parent.string());
        ASSERT_FALSE(restored) << test.description;
        EXPECT_EQ(restored.error(), test.expected.empty() ? archive_error.error() : test.expected) << test.description;
        EXPECT_TRUE(temporary_files().empty()) << test.description;
        m_service = saved;
    }
}

// Any JSON body on a 200 answer means success, whatever its type, while an empty body fails with
// the parser's end-of-input message. Five delete requests are made, four in the loop and one after
// it.
TEST_F(Backups, DeleteRepliesNullForAnyJson) {
    for (const std::string body : {"{}", "null", "[1,2]", "\"done\""}) {
        m_service.remove = {200, body, {}};
        EXPECT_EQ(cloud_delete_backup(m_env, "u/1_ws.zip"), Result<void>()) << body;
    }
    m_service.remove = {200, "", {}};
    EXPECT_EQ(cloud_delete_backup(m_env, "u/1_ws.zip"),
              Result<void>(fail("error decoding response body: [json.exception.parse_error.101] parse error at line "
                                "1, column 1: syntax error while parsing value - unexpected end of input; expected "
                                "'[', '{', or a literal")));
    const auto deletes = requests_to("/api/backups/delete");
    ASSERT_EQ(deletes.size(), 5U);
    EXPECT_EQ(deletes[0].body, R"({"blobName":"u/1_ws.zip"})");
    EXPECT_EQ(deletes[0].headers.at("authorization"), "Bearer access-1");
}

} // namespace
} // namespace quorvel::cloud
