/*
 * Exercises the workspace store against real folders: opening or creating a workspace, saving and
 * reading the manifest and page files, deleting pages, reading and importing assets, and the
 * SQLite search index that page saves update. Tests that need a failing system call run it in a
 * forked child. One child caps file size to mimic a full disk. Another makes the workspace
 * read-only, through permissions or, for the superuser, a private read-only bind mount. The child
 * reports its outcome as text over a pipe. Other tests plant links, damaged or foreign index files
 * and leftover temporaries, and check that every read and write stays inside the workspace and
 * leaves whole files.
 */
#include "lib/workspace_store.hpp"

#include "base/atomic_file.hpp"
#include "lib/search_index.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using quorvel::backlinks;
using quorvel::delete_page;
using quorvel::import_cover;
using quorvel::index_state;
using quorvel::IndexedPage;
using quorvel::IndexState;
using quorvel::Manifest;
using quorvel::open_workspace;
using quorvel::PageNode;
using quorvel::read_asset;
using quorvel::read_page;
using quorvel::rebuild_index;
using quorvel::save_manifest;
using quorvel::save_page;
using quorvel::search_pages;
using quorvel::SearchHit;
using quorvel::TrashEntry;

std::filesystem::path pages_folder(const TempFolder& workspace) { return workspace.path() / "pages"; }

// Every entry of a folder, by name, so that a test sees any temporary file left behind.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    // directory_iterator yields no "." or ".." entries and no set order, so the names are sorted
    // before any comparison.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Runs `prepare`, then `action` in a child process, and returns the text `action` gives.
template <typename Prepare, typename Action>
std::string in_child_process(Prepare prepare, Action action) {
    // The child writes its whole answer into channel[1], and the parent reads channel[0] until end
    // of file.
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    // The child ends with _exit, so no destructors on the forked stack, such as those of
    // TempFolder objects, and no atexit handlers run in it.
    if (child == 0) {
        ::close(channel[0]);
        prepare();
        const std::string text = action();
        [[maybe_unused]] const auto written = ::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own write end, so read returns 0 once the child exits; an open
    // write end here would keep the loop waiting.
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    // The exit status is not checked: a child that dies before writing yields the empty text,
    // which then fails the caller's comparison.
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// Runs `action` in a child process whose files may grow to at most `limit` bytes, as on a full disk,
// and returns the error text it reports (or "success").
template <typename Action>
std::string with_file_size_limit(rlim_t limit, Action action) {
    return in_child_process(
        [limit] {
            std::signal(SIGXFSZ, SIG_IGN); // The write then fails with EFBIG instead of ending the process.
            // Soft and hard limits are both set, so the child cannot raise the cap again; the cap
            // applies to this child only, never to the test process.
            const rlimit small{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &small);
        },
        [&action] {
            // Any result with a bool test and error() fits; success comes back as the word
            // "success", so a caller compares one string.
            const auto result = action();
            return result ? std::string("success") : result.error();
        });
}

// Runs `action` in a child process that may only read `folder`: for the superuser, whom permissions do
// not stop, the folder is mounted read-only in a mount namespace of the child's own.
template <typename Action>
std::string with_read_only_folder(const std::filesystem::path& folder, Action action) {
    return in_child_process(
        [&folder] {
            // An ordinary user loses write permission on the folder itself. The change is made on
            // disk, not just in the child, so the caller must restore it afterwards.
            if (::geteuid() != 0) {
                std::filesystem::permissions(folder,
                                             std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
                return;
            }
            // Marking / recursively private keeps the bind mounts that follow inside this new
            // namespace. The folder is then bound onto itself and remounted read-only.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                // On failure the child writes no answer, so the parent receives the empty text and
                // the test's comparison fails; the reason goes to standard error.
                [[maybe_unused]] const auto written = ::write(2, "no read-only mount\n", 19);
                ::_exit(1);
            }
        },
        action);
}

// The exact bytes a newly created workspace's manifest holds, with two-space indentation and no
// final newline; tests compare against it byte for byte.
const std::string new_manifest_text = "{\n  \"version\": 1,\n  \"pages\": []\n}";

// A folder holding a child, a non-ASCII icon, a cover path, tags, a trash entry without a parent
// and a minimum app version, so a round trip covers nested and optional fields.
Manifest sample_manifest() {
    Manifest manifest;
    manifest.version = 3;
    PageNode child{.id = "c",
                   .title = "Child",
                   .kind = "page",
                   .icon = "🙂",
                   .cover = "assets/c-12345678.png",
                   .tags = {"x"},
                   .children = {}};
    manifest.pages = {PageNode{
        .id = "f", .title = "Folder", .kind = "folder", .icon = {}, .cover = {}, .tags = {}, .children = {child}}};
    manifest.trash = {TrashEntry{
        .node =
            PageNode{.id = "t", .title = "Gone", .kind = "page", .icon = {}, .cover = {}, .tags = {}, .children = {}},
        .parent_id = std::nullopt,
        .index = 2,
        .deleted_at = 1700000000000}};
    manifest.min_app_version = "0.14.0";
    return manifest;
}

TEST(OpenWorkspace, CreatesAMissingWorkspaceWithANewManifest) {
    TempFolder parent;
    // Two missing levels, one with a space in its name, must both be created.
    const auto folder = parent.path() / "deep" / "new workspace";
    const auto opened = open_workspace(folder.string());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    // A default Manifest is what a new workspace holds; its version is 1.
    EXPECT_EQ(*opened, Manifest{});
    EXPECT_EQ(opened->version, 1u);
    EXPECT_TRUE(opened->pages.empty());
    EXPECT_TRUE(opened->trash.empty());
    EXPECT_FALSE(opened->min_app_version.has_value());
    EXPECT_EQ(read_whole_file(folder / "manifest.json"), new_manifest_text);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "pages"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ".lvindex.db"));
    // Exactly three entries: nothing else, such as a temporary from writing the manifest, remains.
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{".lvindex.db", "manifest.json", "pages"}));

    // Opening again reads the manifest and only recreates what is missing.
    std::filesystem::remove(folder / "pages");
    const auto again = open_workspace(folder.string());
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, Manifest{});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "pages"));
}

TEST(OpenWorkspace, ReadsTheSavedManifest) {
    TempFolder workspace;
    ASSERT_TRUE(open_workspace(workspace.str()).has_value());
    ASSERT_TRUE(save_manifest(workspace.str(), sample_manifest()).has_value());
    EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), quorvel::manifest_to_pretty_json(sample_manifest()));
    EXPECT_EQ(open_workspace(workspace.str()), sample_manifest());
}

TEST(OpenWorkspace, ReportsADamagedManifestAndLeavesItAsItIs) {
    struct Case {
        std::string description;
        std::string text;
        std::string error;
    };
    // The messages give a position: {"version":1} is 13 characters long, and the missing field is
    // reported at column 13, its closing brace.
    const std::vector<Case> cases = {
        {"not JSON", "not json", "expected ident at line 1 column 2"},
        {"not a manifest", "{\"version\":1}", "missing field `pages` at line 1 column 13"},
        {"a byte-order mark", "\xef\xbb\xbf" + new_manifest_text, "expected value at line 1 column 1"},
        {"not UTF-8", "{\"version\": 1, \"pages\": [], \"x\": \"\xe9\"}", "stream did not contain valid UTF-8"},
    };
    for (const auto& [description, text, error] : cases) {
        TempFolder workspace;
        write_whole_file(workspace.path() / "manifest.json", text);
        const auto opened = open_workspace(workspace.str());
        ASSERT_FALSE(opened.has_value()) << description;
        EXPECT_EQ(opened.error(), error) << description;
        // A manifest that fails to parse is never rewritten, yet the pages folder and the index
        // are still made.
        EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), text) << description;
        EXPECT_TRUE(std::filesystem::is_directory(workspace.path() / "pages")) << description;
        EXPECT_TRUE(std::filesystem::is_regular_file(workspace.path() / ".lvindex.db")) << description;
    }
}

TEST(OpenWorkspace, ReportsAManifestThatCannotBeReadAndAFolderThatCannotBeMade) {
    TempFolder unreadable;
    // A folder where the manifest belongs makes the read fail with the system's own text for
    // EISDIR.
    std::filesystem::create_directory(unreadable.path() / "manifest.json");
    const auto folder_manifest = open_workspace(unreadable.str());
    ASSERT_FALSE(folder_manifest.has_value());
    EXPECT_EQ(folder_manifest.error(), "Is a directory");

    TempFolder blocked;
    write_whole_file(blocked.path() / "file", "x");
    // A path that runs through a regular file cannot be created, and the system's ENOTDIR text is
    // passed on.
    const auto under_a_file = open_workspace((blocked.path() / "file" / "ws").string());
    ASSERT_FALSE(under_a_file.has_value());
    EXPECT_EQ(under_a_file.error(), "Not a directory");
}

TEST(SaveManifest, NeedsAnExistingWorkspaceFolder) {
    TempFolder parent;
    const auto missing = parent.path() / "missing";
    // Unlike open_workspace and save_page, save_manifest does not create the workspace folder, as
    // the existence check below confirms.
    const auto saved = save_manifest(missing.string(), sample_manifest());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SaveManifest, AFullDiskLeavesThePreviousManifestWhole) {
    TempFolder workspace;
    ASSERT_TRUE(open_workspace(workspace.str()).has_value());
    Manifest large = sample_manifest();
    // 2000 extra nodes push the text far past the 4096-byte cap, so the write fails partway
    // through.
    for (int page = 0; page < 2000; ++page)
        large.pages.push_back(PageNode{.id = "p" + std::to_string(page),
                                       .title = "Page",
                                       .kind = "page",
                                       .icon = {},
                                       .cover = {},
                                       .tags = {},
                                       .children = {}});
    const auto error = with_file_size_limit(4096, [&] { return save_manifest(workspace.str(), large); });
    EXPECT_EQ(error, "File too large");
    // The manifest written by open_workspace is intact, and no temporary is left beside it.
    EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), new_manifest_text);
    EXPECT_EQ(names_in(workspace.path()), (std::vector<std::string>{".lvindex.db", "manifest.json", "pages"}));
}

TEST(ReadPage, ReadsThePageFileOrTheEmptyText) {
    TempFolder workspace;
    write_whole_file(pages_folder(workspace) / "ABC-123.json", "[{\"type\":\"paragraph\"}]");
    const auto read = read_page(workspace.str(), "ABC-123");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, "[{\"type\":\"paragraph\"}]");

    // A page never saved reads as the empty text rather than an error, and so does a page whose
    // pages folder is missing.
    const auto missing = read_page(workspace.str(), "never-saved");
    ASSERT_TRUE(missing.has_value()) << missing.error();
    EXPECT_EQ(*missing, "");

    TempFolder no_pages_folder;
    const auto nothing = read_page(no_pages_folder.str(), "x");
    ASSERT_TRUE(nothing.has_value()) << nothing.error();
    EXPECT_EQ(*nothing, "");
}

TEST(ReadPage, RefusesBadIdsAndReportsUnreadableFiles) {
    TempFolder workspace;
    write_whole_file(pages_folder(workspace) / "latin1.json", "caf\xe9");
    std::filesystem::create_directories(pages_folder(workspace) / "folder.json");
    struct Case {
        std::string id;
        std::string error;
    };
    // The id is checked before any file is touched, so "../manifest" fails on its characters
    // alone; only valid ids reach a file, where non-UTF-8 bytes and a folder give their own
    // errors.
    const std::vector<Case> cases = {
        {"a_b", "invalid page id"},         {"", "invalid page id"},
        {"1.json", "invalid page id"},      {"é", "invalid page id"},
        {"../manifest", "invalid page id"}, {"latin1", "stream did not contain valid UTF-8"},
        {"folder", "Is a directory"},
    };
    for (const auto& [id, error] : cases) {
        const auto read = read_page(workspace.str(), id);
        ASSERT_FALSE(read.has_value()) << id;
        EXPECT_EQ(read.error(), error) << id;
    }
}

TEST(SavePage, WritesTheContentUnchangedAndIndexesThePage) {
    TempFolder workspace;
    const auto folder = workspace.path() / "new" / "workspace"; // Created with every missing parent.
    const std::string content = "not even JSON \xe2\x80\xa6 kept as sent\n";
    // The content is stored as sent, even when it is not JSON; the title, search text and links go
    // only to the index. The links include the page itself.
    const auto saved = save_page(folder.string(), "p1", content, "First page", "some searchable words", {"p2", "p1"});
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(read_whole_file(folder / "pages" / "p1.json"), content);
    EXPECT_EQ(names_in(folder / "pages"), std::vector<std::string>{"p1.json"});
    EXPECT_EQ(read_page(folder.string(), "p1"), content);
    EXPECT_EQ(search_pages(folder.string(), "searchable"),
              (std::vector<SearchHit>{{"p1", "First page", "some [searchable] words"}}));
    // A backlink hit carries the linking page's id and title, with an empty snippet.
    EXPECT_EQ(backlinks(folder.string(), "p2"), (std::vector<SearchHit>{{"p1", "First page", ""}}));

    // A second save replaces the page's search row and its links, so both the old word and the old
    // link to p2 are gone.
    const auto again = save_page(folder.string(), "p1", "second", "Renamed", "other words", {});
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(read_page(folder.string(), "p1"), "second");
    EXPECT_EQ(search_pages(folder.string(), "searchable"), std::vector<SearchHit>{});
    EXPECT_EQ(backlinks(folder.string(), "p2"), std::vector<SearchHit>{});
}

TEST(SavePage, RefusesABadIdBeforeWritingAnything) {
    TempFolder workspace;
    const auto saved = save_page(workspace.str(), "../escape", "x", "t", "x", {});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "invalid page id");
    // Not even the pages folder or the index is created for a refused id.
    EXPECT_TRUE(names_in(workspace.path()).empty());
}

// The index is a cache of the page files: whatever stands at its path, the save keeps the page file and
// succeeds, and the index is never written through a link to anything, a page file of the workspace least
// of all.
TEST(SavePage, NeverWritesThroughALinkAtTheIndexsPath) {
    struct Case {
        std::string description;
        std::function<void(const std::filesystem::path& workspace, const std::filesystem::path& outside)> make;
    };
    // Symbolic link targets are relative to the workspace folder where the links are made. The
    // hard link shares the page file's data and passes as a regular file, so only the content
    // check below would catch a write into it.
    const std::vector<Case> cases = {
        {"a link to a page file",
         [](const auto& workspace, const auto&) {
             std::filesystem::create_symlink("pages/p2.json", workspace / ".lvindex.db");
         }},
        {"a link to a file outside",
         [](const auto& workspace, const auto& outside) {
             std::filesystem::create_symlink(outside / "notes.db", workspace / ".lvindex.db");
         }},
        {"a second name of a page file",
         [](const auto& workspace, const auto&) {
             std::filesystem::create_hard_link(workspace / "pages" / "p2.json", workspace / ".lvindex.db");
         }},
        {"a journal linked to a page file",
         [](const auto& workspace, const auto&) {
             std::filesystem::create_symlink("pages/p2.json", workspace / ".lvindex.db-journal");
         }},
        {"a log linked to a page file",
         [](const auto& workspace, const auto&) {
             std::filesystem::create_symlink("pages/p2.json", workspace / ".lvindex.db-wal");
         }},
    };
    for (const auto& test : cases) {
        TempFolder workspace;
        TempFolder outside;
        write_whole_file(pages_folder(workspace) / "p2.json", "[\"page two\"]");
        write_whole_file(outside.path() / "notes.db", "");
        // The plant is made before open_workspace, so both the open and the save meet it.
        test.make(workspace.path(), outside.path());

        const auto opened = open_workspace(workspace.str());
        ASSERT_TRUE(opened.has_value()) << test.description << ": " << opened.error();
        const auto saved = save_page(workspace.str(), "p", "content", "Title", "zebra words", {});
        ASSERT_TRUE(saved.has_value()) << test.description << ": " << saved.error();
        // The page file and the outside file keep their bytes, whatever stood at the index's path.
        EXPECT_EQ(read_whole_file(pages_folder(workspace) / "p2.json"), "[\"page two\"]") << test.description;
        EXPECT_EQ(read_whole_file(outside.path() / "notes.db"), "") << test.description;
        EXPECT_EQ(read_whole_file(pages_folder(workspace) / "p.json"), "content") << test.description;
        // symlink_status does not follow links, so this holds only once a real file has replaced a
        // symbolic link at the index's path.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(workspace.path() / ".lvindex.db")))
            << test.description;
        EXPECT_EQ(search_pages(workspace.str(), "zebra"), (std::vector<SearchHit>{{"p", "Title", "[zebra] words"}}))
            << test.description;
        // The replaced entry is reported as set aside, under a name that is_damaged_index_name
        // recognises.
        const auto state = index_state(workspace.str());
        ASSERT_TRUE(state.has_value()) << test.description;
        ASSERT_TRUE(state->set_aside.has_value()) << test.description;
        EXPECT_TRUE(quorvel::is_damaged_index_name(*state->set_aside)) << test.description;
    }
}

// Damage SQLite finds only deep in the file (a sound header, damaged pages inside), an index of another
// program's shape: the first save after it succeeds, moves the index aside and indexes the page anew.
TEST(SavePage, SucceedsAtOnceOnADamagedOrForeignIndex) {
    // Opens the file with SQLite directly and runs raw SQL, to give the workspace an index of a
    // shape the store did not create.
    const auto direct = [](const std::filesystem::path& file, const std::string& sql) {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(database);
        sqlite3_close(database);
    };
    struct Case {
        std::string description;
        std::function<void(const TempFolder& workspace)> damage;
    };
    const std::vector<Case> cases = {
        {"damaged inner pages",
         [](const TempFolder& workspace) {
             // 300 pages with 2000-character bodies, in 26 letter variations, grow the index past
             // the 20 pages of 4096 bytes that the loop below steps through.
             for (int i = 0; i < 300; ++i)
                 ASSERT_TRUE(save_page(workspace.str(), "old" + std::to_string(i), "[]", "Old",
                                       "words " + std::string(2000, static_cast<char>('a' + i % 26)), {"x"}));
             const auto file = workspace.path() / ".lvindex.db";
             auto bytes = read_whole_file(file);
             // At least 20 pages, so the damage covers far more than the intact first page.
             ASSERT_GT(bytes.size(), 20u * 4096u);
             // Every page but the first (the header and the schema) loses its middle.
             for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096)
                 std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(page + 8),
                           bytes.begin() + static_cast<std::ptrdiff_t>(page + 3000), '\x5a');
             write_whole_file(file, bytes);
         }},
        {"a links table without the indexed columns",
         [&direct](const TempFolder& workspace) {
             // A table named links, but with columns src and dst in place of the src_id and dst_id
             // the index queries.
             direct(workspace.path() / ".lvindex.db", "CREATE TABLE links (src TEXT, dst TEXT)");
         }},
        {"a plain table where the search table belongs",
         [&direct](const TempFolder& workspace) {
             direct(workspace.path() / ".lvindex.db", "CREATE TABLE pages_fts (id TEXT, title TEXT, body TEXT)");
         }},
        {"a search table of other columns",
         [&direct](const TempFolder& workspace) {
             // An FTS5 table of the right name that lacks the title column.
             direct(workspace.path() / ".lvindex.db", "CREATE VIRTUAL TABLE pages_fts USING fts5(id, body)");
         }},
    };
    for (const auto& test : cases) {
        TempFolder workspace;
        // The damage is done before open_workspace, so opening must tolerate it and the first save
        // must recover from it.
        test.damage(workspace);
        const auto opened = open_workspace(workspace.str());
        ASSERT_TRUE(opened.has_value()) << test.description << ": " << opened.error();
        const auto saved = save_page(workspace.str(), "p", "content", "Title", "zebra words", {"q"});
        ASSERT_TRUE(saved.has_value()) << test.description << ": " << saved.error();
        EXPECT_EQ(search_pages(workspace.str(), "zebra"), (std::vector<SearchHit>{{"p", "Title", "[zebra] words"}}))
            << test.description;
        const auto state = index_state(workspace.str());
        ASSERT_TRUE(state.has_value()) << test.description;
        // The moved index was replaced by a fresh one, so it does not count as built; it holds
        // only what was saved since.
        EXPECT_FALSE(state->built) << test.description;
        EXPECT_TRUE(state->set_aside.has_value()) << test.description;
        // Said once: the next answer has nothing new to tell.
        EXPECT_EQ(index_state(workspace.str())->set_aside, std::nullopt) << test.description;
    }
}

// A workspace on a read-only disk, or one the user may not write to, opens to be read; the index tells the
// web UI why search is off, and saves fail with the system's message, leaving every file as it was.
TEST(OpenWorkspace, OpensAReadOnlyWorkspaceToReadIt) {
    struct Case {
        std::string description;
        bool with_index;
    };
    // The cases run once without an index file, so opening would have to create one, and once with
    // an index made by an earlier writable open.
    for (const auto& test : {Case{"without an index", false}, Case{"with an index", true}}) {
        TempFolder workspace;
        write_whole_file(workspace.path() / "manifest.json", new_manifest_text);
        write_whole_file(pages_folder(workspace) / "p.json", "[\"readable\"]");
        if (test.with_index) {
            ASSERT_TRUE(open_workspace(workspace.str()));
        }
        // A snapshot of every file, compared after the child ends to show that nothing was
        // written.
        const auto before = tree_of(workspace.path());
        const auto outcome = with_read_only_folder(workspace.path(), [&] {
            std::string text;
            const auto opened = open_workspace(workspace.str());
            // Each step appends its outcome, so one comparison covers opening, reading, index
            // state and saving, in that order.
            text += opened ? "opened;" : "open failed: " + opened.error() + ";";
            text += "page: " + read_page(workspace.str(), "p").value_or("?") + ";";
            const auto state = index_state(workspace.str());
            // read_only carries the system's message on why the index cannot be written; when it
            // is absent, the text reads "no".
            text += "read only: " + (state ? state->read_only.value_or("no") : state.error()) + ";";
            text += "built: " + std::string(state && state->built ? "yes" : "no") + ";";
            const auto saved = save_page(workspace.str(), "p", "[]", "P", "words", {});
            text += "save: " + (saved ? std::string("saved") : saved.error());
            return text;
        });
        // The message depends on how the folder was made read-only: a read-only mount for the
        // superuser, missing write permission for anyone else.
        const std::string reason = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
        EXPECT_EQ(outcome, "opened;page: [\"readable\"];read only: " + reason + ";built: no;save: " + reason)
            << test.description;
        // A permission change made in the child stays on disk, so write access is restored before
        // the comparison and the cleanup.
        std::filesystem::permissions(workspace.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(tree_of(workspace.path()), before) << test.description;
    }
}

// The web UI rebuilds the index from the page files: every row and link is replaced at once, and the
// index then counts as built until an index that cannot be used is moved aside again.
TEST(RebuildIndex, ReplacesEveryRowAndMarksTheIndexBuilt) {
    TempFolder workspace;
    ASSERT_TRUE(open_workspace(workspace.str()));
    ASSERT_TRUE(save_page(workspace.str(), "gone", "[]", "Gone", "stale words", {"a"}));
    // A fresh index after one save reports the default state: not built, nothing set aside, not
    // read-only.
    EXPECT_EQ(index_state(workspace.str()), (quorvel::Result<IndexState>(IndexState{})));

    // While the web UI reads the page files, "c" is saved anew: its save is newer than what was read of it.
    ASSERT_TRUE(save_page(workspace.str(), "c", "[]", "Charlie", "saved while rebuilding", {}));
    // These are the pages as the web UI read them. The Zürich text exercises non-ASCII case
    // folding, "a" links to itself, and "c" carries older text than its save above.
    const std::vector<IndexedPage> pages = {{"a", "Alpha", "Z\u00fcrich table cell", {"b", "a"}},
                                            {"b", "Bravo", "other words", {}},
                                            {"c", "Charlie", "read before the save", {"a"}}};
    ASSERT_TRUE(rebuild_index(workspace.str(), pages));
    IndexState built;
    built.built = true;
    EXPECT_EQ(index_state(workspace.str()), quorvel::Result<IndexState>(built));
    // "gone" is absent from the list, so the rebuild drops its row.
    EXPECT_EQ(search_pages(workspace.str(), "stale"), std::vector<SearchHit>{});
    // A lowercase query finds the capitalised non-ASCII word, while the snippet keeps the stored
    // spelling.
    EXPECT_EQ(search_pages(workspace.str(), "z\u00fcrich"),
              (std::vector<SearchHit>{{"a", "Alpha", "[Z\u00fcrich] table cell"}}));
    EXPECT_EQ(backlinks(workspace.str(), "b"), (std::vector<SearchHit>{{"a", "Alpha", ""}}));
    // No backlink to "a" is reported. Its own link is not listed, and "c" keeps the empty links of
    // its later save, not the link to "a" given in the rebuild.
    EXPECT_EQ(backlinks(workspace.str(), "a"), std::vector<SearchHit>{});
    // The save made after the page files were read wins over the older text the rebuild was given
    // for "c".
    EXPECT_EQ(search_pages(workspace.str(), "rebuilding"),
              (std::vector<SearchHit>{{"c", "Charlie", "saved while [rebuilding]"}}));
    EXPECT_EQ(search_pages(workspace.str(), "before"), std::vector<SearchHit>{});

    // A save keeps it built; an index found damaged starts again unbuilt.
    ASSERT_TRUE(save_page(workspace.str(), "b", "[]", "Bravo", "new words", {}));
    EXPECT_TRUE(index_state(workspace.str())->built);
    // 4096 bytes that are no SQLite file: the next save moves the file aside and starts an unbuilt
    // index.
    write_whole_file(workspace.path() / ".lvindex.db", std::string(4096, 'x'));
    ASSERT_TRUE(save_page(workspace.str(), "b", "[]", "Bravo", "new words", {}));
    const auto state = index_state(workspace.str());
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->built);
    EXPECT_TRUE(state->set_aside.has_value());
}

TEST(SavePage, ReportsTheSystemsMessageWhenThePagesFolderCannotBeMade) {
    TempFolder workspace;
    // A file named pages blocks the folder, and the system's ENOTDIR text is passed on.
    write_whole_file(workspace.path() / "pages", "a file where the folder belongs");
    const auto saved = save_page(workspace.str(), "p", "content", "t", "x", {});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Not a directory");
}

TEST(SavePage, AFullDiskLeavesThePreviousPageFileWhole) {
    TempFolder workspace;
    const std::string previous = "{\"previous\":true}";
    ASSERT_TRUE(save_page(workspace.str(), "p", previous, "Old", "old", {}).has_value());
    // 64 KiB against a 4096-byte cap makes the write of the new page fail.
    const std::string larger(64 * 1024, 'n');
    const auto error =
        with_file_size_limit(4096, [&] { return save_page(workspace.str(), "p", larger, "New", "new", {}); });
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_whole_file(pages_folder(workspace) / "p.json"), previous);
    EXPECT_EQ(names_in(pages_folder(workspace)), std::vector<std::string>{"p.json"}) << "no temporary file is left";
    // The failed save also left the index untouched: the old title and words are still found.
    EXPECT_EQ(search_pages(workspace.str(), "old"), (std::vector<SearchHit>{{"p", "Old", "[old]"}}));
}

TEST(DeletePage, RemovesTheFileAndTheIndexRows) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "a", "A", "Page A", "alpha", {"b"}).has_value());
    ASSERT_TRUE(save_page(workspace.str(), "b", "B", "Page B", "bravo", {"a"}).has_value());

    // Deleting "a" removes its file, its search row and its link to "b", and no backlink to "a" is
    // reported afterwards either.
    ASSERT_TRUE(delete_page(workspace.str(), "a").has_value());
    EXPECT_FALSE(std::filesystem::exists(pages_folder(workspace) / "a.json"));
    EXPECT_EQ(read_page(workspace.str(), "a"), "");
    EXPECT_EQ(search_pages(workspace.str(), "alpha"), std::vector<SearchHit>{});
    EXPECT_EQ(backlinks(workspace.str(), "b"), std::vector<SearchHit>{});
    EXPECT_EQ(backlinks(workspace.str(), "a"), std::vector<SearchHit>{});
}

TEST(DeletePage, OfAPageWithoutAFileStillRemovesItsIndexRows) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "a", "A", "Page A", "alpha", {"b"}).has_value());
    ASSERT_TRUE(save_page(workspace.str(), "b", "B", "Page B", "bravo", {}).has_value());
    // The page file is removed outside the store, which leaves only its index rows.
    std::filesystem::remove(pages_folder(workspace) / "a.json");

    ASSERT_TRUE(delete_page(workspace.str(), "a").has_value());
    EXPECT_EQ(search_pages(workspace.str(), "alpha"), std::vector<SearchHit>{});
    EXPECT_EQ(backlinks(workspace.str(), "b"), std::vector<SearchHit>{});
}

TEST(DeletePage, AFailedRemovalLeavesTheIndexAlone) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "a", "A", "Page A", "alpha", {}).has_value());
    std::filesystem::remove(pages_folder(workspace) / "a.json");
    // A non-empty folder at the page file's path makes the removal fail.
    std::filesystem::create_directories(pages_folder(workspace) / "a.json" / "inside");

    const auto deleted = delete_page(workspace.str(), "a");
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error(), "Is a directory");
    // The index rows stay when the file could not be removed, so the index and the files still
    // agree.
    EXPECT_EQ(search_pages(workspace.str(), "alpha"), (std::vector<SearchHit>{{"a", "Page A", "[alpha]"}}));

    // A dot in the id is refused before any file is touched.
    const auto bad = delete_page(workspace.str(), "a.json");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "invalid page id");
}

TEST(ReadAsset, AnswersADataUrlTypedByExtension) {
    TempFolder workspace;
    struct Case {
        std::string rel;
        std::string bytes;
        std::string url;
    };
    // The type comes from the extension, without regard to case. A name without an extension is
    // typed as PNG; an unknown or empty extension is typed as octet-stream.
    const std::vector<Case> cases = {
        {"assets/Photo.JPG", "jpeg", "data:image/jpeg;base64,anBlZw=="},
        {"assets/cover", "png?", "data:image/png;base64,cG5nPw=="},
        {"assets/x.bmp", "bm", "data:application/octet-stream;base64,Ym0="},
        {"assets/x.", "dot", "data:application/octet-stream;base64,ZG90"},
        {"assets/empty.png", "", "data:image/png;base64,"},
        {"assets/drawing.svg", "<svg/>", "data:image/svg+xml;base64,PHN2Zy8+"},
    };
    for (const auto& [rel, bytes, url] : cases) {
        write_whole_file(workspace.path() / rel, bytes);
        const auto read = read_asset(workspace.str(), rel);
        ASSERT_TRUE(read.has_value()) << rel << ": " << read.error();
        EXPECT_EQ(*read, url) << rel;
    }
    write_whole_file(workspace.path() / "assets" / "x.png", "x");
    // Paths that differ only by repeated slashes, inner dots or a trailing slash read the same
    // file.
    for (const std::string rel : {"assets//x.png", "assets/./x.png", "assets/x.png/"}) {
        const auto read = read_asset(workspace.str(), rel);
        ASSERT_TRUE(read.has_value()) << rel << ": " << read.error();
        EXPECT_EQ(*read, "data:image/png;base64,eA==") << rel;
    }
}

TEST(ReadAsset, RefusesPathsOutsideTheWorkspaceAndReportsMissingFiles) {
    TempFolder outside;
    write_whole_file(outside.path() / "secret.png", "secret");
    const auto workspace = outside.path() / "ws";
    std::filesystem::create_directories(workspace);
    struct Case {
        std::string rel;
        std::string error;
    };
    // The empty path joins to the workspace folder itself, which fails as a directory. The NUL
    // case keeps all 30 bytes, so the part after the NUL reaches the check and is refused rather
    // than cut off.
    const std::vector<Case> cases = {
        {"../secret.png", "invalid path component"},
        {"./secret.png", "invalid path component"},
        {"assets/../../secret.png", "invalid path component"},
        {(outside.path() / "secret.png").string(), "absolute paths are not allowed"},
        {"/etc/passwd", "absolute paths are not allowed"},
        {"assets/missing.png", "No such file or directory"},
        {"", "Is a directory"},
        {std::string("assets/a.png\0/../../secret.png", 30), "path holds a NUL byte"},
    };
    for (const auto& [rel, error] : cases) {
        const auto read = read_asset(workspace.string(), rel);
        ASSERT_FALSE(read.has_value()) << rel;
        EXPECT_EQ(read.error(), error) << rel;
    }
}

TEST(ReadAsset, FollowsLinksOnlyWhileTheyStayInsideTheWorkspace) {
    TempFolder outside;
    write_whole_file(outside.path() / "id_ed25519", "private key");
    const auto workspace = outside.path() / "ws";
    write_whole_file(workspace / "assets" / "real.png", "png");
    std::filesystem::create_directories(outside.path() / "elsewhere");
    // An absolute link, a relative link climbing two levels and a folder link all point outside;
    // the two links after them stay inside, one to a file and one to a folder.
    std::filesystem::create_symlink(outside.path() / "id_ed25519", workspace / "assets" / "key.png");
    std::filesystem::create_symlink("../../id_ed25519", workspace / "assets" / "relative.png");
    std::filesystem::create_directory_symlink(outside.path(), workspace / "assets" / "up");
    std::filesystem::create_symlink("real.png", workspace / "assets" / "inside.png");
    std::filesystem::create_directory_symlink(workspace / "assets", workspace / "covers");
    struct Case {
        std::string rel;
        quorvel::Result<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"assets/key.png", quorvel::fail("link leads outside the workspace")},
        {"assets/relative.png", quorvel::fail("link leads outside the workspace")},
        {"assets/up/id_ed25519", quorvel::fail("link leads outside the workspace")},
        {"assets/inside.png", "data:image/png;base64,cG5n"},
        {"covers/real.png", "data:image/png;base64,cG5n"},
    };
    // A link is judged by where it finally leads, not by being a link: both inside links read the
    // real file.
    for (const auto& [rel, expected] : cases)
        EXPECT_EQ(read_asset(workspace.string(), rel), expected) << rel;
}

// Pages, the manifest and the index pass the same rule as assets: a planted link must not hand a file
// from elsewhere to the web UI, nor let the index write into one.
TEST(WorkspaceReads, FollowLinksOnlyWhileTheyStayInsideTheWorkspace) {
    TempFolder outside;
    write_whole_file(outside.path() / "secret.json", "[\"the user's other file\"]");
    write_whole_file(outside.path() / "other" / "p.json", "[\"elsewhere\"]");
    const auto workspace = outside.path() / "ws";
    write_whole_file(workspace / "pages" / "real.json", "[]");
    // Page links of the same kinds as the asset links above, plus one to a file that does not
    // exist.
    std::filesystem::create_symlink(outside.path() / "secret.json", workspace / "pages" / "absolute.json");
    std::filesystem::create_symlink("../../secret.json", workspace / "pages" / "relative.json");
    std::filesystem::create_symlink("real.json", workspace / "pages" / "inside.json");
    std::filesystem::create_symlink(outside.path() / "missing.json", workspace / "pages" / "dangling.json");
    struct Case {
        std::string id;
        quorvel::Result<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"absolute", quorvel::fail("link leads outside the workspace")},
        {"relative", quorvel::fail("link leads outside the workspace")},
        {"inside", "[]"},
        {"dangling", ""},
    };
    // A dangling link reads like a missing page, as the empty text.
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(read_page(workspace.string(), id), expected) << id;

    TempFolder linked_pages;
    // Here the whole pages folder is a link out of the workspace, which is refused even though the
    // file behind it exists.
    std::filesystem::create_directory_symlink(outside.path() / "other", linked_pages.path() / "pages");
    EXPECT_EQ(read_page(linked_pages.str(), "p"),
              quorvel::Result<std::string>(quorvel::fail("link leads outside the workspace")));

    TempFolder linked_manifest;
    // A manifest linked to a file outside is refused the same way, before it is parsed.
    std::filesystem::create_symlink(outside.path() / "secret.json", linked_manifest.path() / "manifest.json");
    EXPECT_EQ(open_workspace(linked_manifest.str()),
              quorvel::Result<Manifest>(quorvel::fail("link leads outside the workspace")));
}

// A large page file is refused before it is read, so a sparse file of 32 GiB takes no memory.
TEST(WorkspaceReads, RefuseAFileTooLargeForTheWebUi) {
    TempFolder workspace;
    const auto page = pages_folder(workspace) / "big.json";
    write_whole_file(page, "");
    // resize_file grows the empty file without writing data; 32 << 30 is the 34359738368 in the
    // message, against a limit of 1073741824, that is 1 GiB.
    std::filesystem::resize_file(page, 32ull << 30);
    EXPECT_EQ(read_page(workspace.str(), "big"),
              quorvel::Result<std::string>(quorvel::fail(
                  page.string() + " is too large to read (34359738368 bytes; the limit is 1073741824 bytes)")));
    // assets becomes a link to the pages folder, inside the workspace, so the asset read reaches
    // the same file and hits the same limit.
    std::filesystem::create_directory_symlink(pages_folder(workspace), workspace.path() / "assets");
    EXPECT_EQ(read_asset(workspace.str(), "assets/big.json"),
              quorvel::Result<std::string>(quorvel::fail((workspace.path() / "assets" / "big.json").string() +
                                                         " is too large to read (34359738368 bytes; the limit is "
                                                         "1073741824 bytes)")));
}

// The index is a cache of what was saved: one that SQLite cannot read must not keep the pages out of reach.
TEST(OpenWorkspace, OpensAWorkspaceWhoseIndexIsDamaged) {
    TempFolder workspace;
    ASSERT_TRUE(save_manifest(workspace.str(), sample_manifest()));
    write_whole_file(pages_folder(workspace) / "c.json", "[]");
    // 4096 bytes of one letter are no SQLite database.
    write_whole_file(workspace.path() / ".lvindex.db", std::string(4096, 'x'));
    EXPECT_EQ(open_workspace(workspace.str()), quorvel::Result<Manifest>(sample_manifest()));
    EXPECT_EQ(read_page(workspace.str(), "c"), quorvel::Result<std::string>("[]"));
    EXPECT_EQ(save_page(workspace.str(), "c", "[]", "Child", "words", {}), quorvel::Result<void>());
    // The save recreated the index, so the search finds that one page alone.
    EXPECT_EQ(search_pages(workspace.str(), "words").value().size(), 1u);
}

// A folder of the index's name, left there by an old import, is moved aside like a damaged index.
TEST(OpenWorkspace, OpensAWorkspaceWhoseIndexPathHoldsAFolder) {
    TempFolder workspace;
    ASSERT_TRUE(save_manifest(workspace.str(), sample_manifest()));
    write_whole_file(pages_folder(workspace) / "c.json", "[]");
    std::filesystem::create_directory(workspace.path() / ".lvindex.db");
    write_whole_file(workspace.path() / ".lvindex.db" / "old.txt", "kept");
    EXPECT_EQ(open_workspace(workspace.str()), quorvel::Result<Manifest>(sample_manifest()));
    EXPECT_EQ(save_page(workspace.str(), "c", "[]", "Child", "words", {}), quorvel::Result<void>());
    EXPECT_EQ(search_pages(workspace.str(), "words").value().size(), 1u);

    // In sorted order the names are the new index, then the moved folder, then the manifest and
    // the pages folder; the moved folder keeps its file.
    const auto names = names_in(workspace.path());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], ".lvindex.db");
    EXPECT_TRUE(quorvel::is_damaged_index_name(names[1])) << names[1];
    EXPECT_EQ(read_whole_file(workspace.path() / names[1] / "old.txt"), "kept");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
              (std::vector<std::string>{"manifest.json", "pages"}));
}

TEST(OpenWorkspace, RemovesWhatKilledSavesLeftAndNothingElse) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "p1", "[]", "Page", "", {}));
    // Each child dies in the middle of writing a file, as a save killed before its rename does.
    const std::vector<std::filesystem::path> targets = {workspace.path() / "manifest.json",
                                                        pages_folder(workspace) / "p1.json",
                                                        workspace.path() / "assets" / "cover.png"};
    std::filesystem::create_directories(workspace.path() / "assets");
    for (const auto& target : targets) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child creates the same kind of temporary a save makes, writes part of a file
            // and kills itself, so no cleanup code runs.
            const auto temporary = quorvel::create_temporary_beside(target);
            if (temporary) [[maybe_unused]]
                const auto written = ::write(temporary->fd.get(), "half a fi", 9);
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // The user's own files, with names that resemble temporaries; opening must keep them.
    const std::vector<std::string> kept = {".notes.tmp", ".manifest.json.ABCDEFGH.tmp", "manifest.json.abcdefgh.tmp"};
    for (const auto& name : kept)
        write_whole_file(workspace.path() / name, "the user's own");
    // Before opening, each folder holds one leftover temporary: pages has p1.json plus one, and
    // assets has one.
    ASSERT_EQ(names_in(pages_folder(workspace)).size(), 2u);
    ASSERT_EQ(names_in(workspace.path() / "assets").size(), 1u);

    ASSERT_TRUE(open_workspace(workspace.str()));
    std::vector<std::string> expected = kept;
    // After opening, only the leftovers are gone; the user's files stay, next to the index, the
    // assets folder, the manifest and the pages folder.
    expected.insert(expected.end(), {".lvindex.db", "assets", "manifest.json", "pages"});
    std::ranges::sort(expected);
    EXPECT_EQ(names_in(workspace.path()), expected);
    EXPECT_EQ(names_in(pages_folder(workspace)), std::vector<std::string>{"p1.json"});
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{});
}

TEST(WorkspaceCommands, RefuseAPathHoldingANulByte) {
    TempFolder folder;
    // The NUL cuts the path right after the real folder, so a C string would name that folder;
    // refusing the whole string keeps every command away from it.
    const std::string cut = folder.str() + std::string(1, '\0') + "/elsewhere";
    const auto refused = quorvel::fail("path holds a NUL byte");
    EXPECT_EQ(open_workspace(cut), quorvel::Result<Manifest>(refused));
    EXPECT_EQ(save_manifest(cut, Manifest{}), quorvel::Result<void>(refused));
    EXPECT_EQ(read_page(cut, "p1"), quorvel::Result<std::string>(refused));
    EXPECT_EQ(save_page(cut, "p1", "[]", "", "", {}), quorvel::Result<void>(refused));
    EXPECT_EQ(delete_page(cut, "p1"), quorvel::Result<void>(refused));
    EXPECT_EQ(read_asset(cut, "a.png"), quorvel::Result<std::string>(refused));
    // For import_cover it is the source path that holds the NUL.
    EXPECT_EQ(import_cover(folder.str(), "assets/c.png", cut), quorvel::Result<std::string>(refused));
    EXPECT_EQ(search_pages(cut, "word"), quorvel::Result<std::vector<SearchHit>>(refused));
    EXPECT_EQ(backlinks(cut, "p1"), quorvel::Result<std::vector<SearchHit>>(refused));
    // No command wrote anything into the folder that the cut path would name.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ImportCover, CopiesTheFileCreatingFoldersAndAnswersDestAsGiven) {
    TempFolder workspace;
    TempFolder chosen;
    write_whole_file(chosen.path() / "first.png", "first picture");
    write_whole_file(chosen.path() / "second.png", "second");

    const auto copied = import_cover(workspace.str(), "assets/new/x.png", (chosen.path() / "first.png").string());
    ASSERT_TRUE(copied.has_value()) << copied.error();
    EXPECT_EQ(*copied, "assets/new/x.png");
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "new" / "x.png"), "first picture");

    // An odd but acceptable destination names the same file, and the copy replaces it.
    const auto odd = import_cover(workspace.str(), "assets//new/./x.png", (chosen.path() / "second.png").string());
    ASSERT_TRUE(odd.has_value()) << odd.error();
    EXPECT_EQ(*odd, "assets//new/./x.png") << "the answer is dest as received, not the joined path";
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "new" / "x.png"), "second");
    // Only x.png remains: the replacement leaves no temporary behind.
    EXPECT_EQ(names_in(workspace.path() / "assets" / "new"), std::vector<std::string>{"x.png"});
    EXPECT_EQ(read_whole_file(chosen.path() / "first.png"), "first picture") << "the source is left alone";
}

TEST(ImportCover, RefusesBadDestinationsAndKeepsTheCoverWhenTheSourceFails) {
    TempFolder workspace;
    TempFolder chosen;
    write_whole_file(chosen.path() / "c.png", "picture");
    write_whole_file(workspace.path() / "assets" / "kept.png", "kept");
    struct Case {
        std::string dest;
        std::string src;
        std::string error;
    };
    // The destination is checked first. The last two cases have a valid destination and a source
    // that cannot be read, because it is missing or is a folder.
    const std::vector<Case> cases = {
        {"../x.png", (chosen.path() / "c.png").string(), "invalid path component"},
        {"./x.png", (chosen.path() / "c.png").string(), "invalid path component"},
        {"/tmp/x.png", (chosen.path() / "c.png").string(), "absolute paths are not allowed"},
        {"assets/kept.png", (chosen.path() / "missing.png").string(), "No such file or directory"},
        {"assets/kept.png", chosen.str(), "Is a directory"},
    };
    for (const auto& [dest, src, error] : cases) {
        const auto copied = import_cover(workspace.str(), dest, src);
        ASSERT_FALSE(copied.has_value()) << dest << " from " << src;
        EXPECT_EQ(copied.error(), error) << dest << " from " << src;
    }
    // The existing cover survives both failed sources, and no file or folder appears for the
    // refused destinations.
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "kept.png"), "kept");
    EXPECT_EQ(names_in(workspace.path()), std::vector<std::string>{"assets"});
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{"kept.png"});
}

TEST(ImportCover, AFullDiskLeavesThePreviousCoverWhole) {
    TempFolder workspace;
    TempFolder chosen;
    write_whole_file(workspace.path() / "assets" / "c.png", "previous cover");
    // A 64 KiB source against the 4096-byte cap set below.
    write_whole_file(chosen.path() / "big.png", std::string(64 * 1024, 'b'));
    const auto error = with_file_size_limit(
        4096, [&] { return import_cover(workspace.str(), "assets/c.png", (chosen.path() / "big.png").string()); });
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "c.png"), "previous cover");
    // The old cover is whole, and no temporary is left beside it.
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{"c.png"});
}

} // namespace
