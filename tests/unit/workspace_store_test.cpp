#include "lib/workspace_store.hpp"

#include "base/atomic_file.hpp"
#include "lib/search_index.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using quorvel::backlinks;
using quorvel::delete_page;
using quorvel::import_cover;
using quorvel::Manifest;
using quorvel::open_workspace;
using quorvel::PageNode;
using quorvel::read_asset;
using quorvel::read_page;
using quorvel::save_manifest;
using quorvel::save_page;
using quorvel::search_pages;
using quorvel::SearchHit;
using quorvel::TrashEntry;

std::filesystem::path pages_folder(const TempFolder& workspace) { return workspace.path() / "pages"; }

// Every entry of a folder, by name, so that a test sees any temporary file left behind.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Runs `action` in a child process whose files may grow to at most `limit` bytes, as on a full disk,
// and returns the error text it reports (or "success").
template <typename Action>
std::string with_file_size_limit(rlim_t limit, Action action) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN); // The write then fails with EFBIG instead of ending the process.
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const auto result = action();
        const std::string text = result ? "success" : result.error();
        [[maybe_unused]] const auto written = ::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

const std::string new_manifest_text = "{\n  \"version\": 1,\n  \"pages\": []\n}";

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
    const auto folder = parent.path() / "deep" / "new workspace";
    const auto opened = open_workspace(folder.string());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(*opened, Manifest{});
    EXPECT_EQ(opened->version, 1u);
    EXPECT_TRUE(opened->pages.empty());
    EXPECT_TRUE(opened->trash.empty());
    EXPECT_FALSE(opened->min_app_version.has_value());
    EXPECT_EQ(read_whole_file(folder / "manifest.json"), new_manifest_text);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "pages"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ".lvindex.db"));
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
        EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), text) << description;
        EXPECT_TRUE(std::filesystem::is_directory(workspace.path() / "pages")) << description;
        EXPECT_TRUE(std::filesystem::is_regular_file(workspace.path() / ".lvindex.db")) << description;
    }
}

TEST(OpenWorkspace, ReportsAManifestThatCannotBeReadAndAFolderThatCannotBeMade) {
    TempFolder unreadable;
    std::filesystem::create_directory(unreadable.path() / "manifest.json");
    const auto folder_manifest = open_workspace(unreadable.str());
    ASSERT_FALSE(folder_manifest.has_value());
    EXPECT_EQ(folder_manifest.error(), "Is a directory");

    TempFolder blocked;
    write_whole_file(blocked.path() / "file", "x");
    const auto under_a_file = open_workspace((blocked.path() / "file" / "ws").string());
    ASSERT_FALSE(under_a_file.has_value());
    EXPECT_EQ(under_a_file.error(), "Not a directory");
}

TEST(SaveManifest, NeedsAnExistingWorkspaceFolder) {
    TempFolder parent;
    const auto missing = parent.path() / "missing";
    const auto saved = save_manifest(missing.string(), sample_manifest());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SaveManifest, AFullDiskLeavesThePreviousManifestWhole) {
    TempFolder workspace;
    ASSERT_TRUE(open_workspace(workspace.str()).has_value());
    Manifest large = sample_manifest();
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
    EXPECT_EQ(read_whole_file(workspace.path() / "manifest.json"), new_manifest_text);
    EXPECT_EQ(names_in(workspace.path()), (std::vector<std::string>{".lvindex.db", "manifest.json", "pages"}));
}

TEST(ReadPage, ReadsThePageFileOrTheEmptyText) {
    TempFolder workspace;
    write_whole_file(pages_folder(workspace) / "ABC-123.json", "[{\"type\":\"paragraph\"}]");
    const auto read = read_page(workspace.str(), "ABC-123");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, "[{\"type\":\"paragraph\"}]");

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
    const auto saved = save_page(folder.string(), "p1", content, "First page", "some searchable words", {"p2", "p1"});
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(read_whole_file(folder / "pages" / "p1.json"), content);
    EXPECT_EQ(names_in(folder / "pages"), std::vector<std::string>{"p1.json"});
    EXPECT_EQ(read_page(folder.string(), "p1"), content);
    EXPECT_EQ(search_pages(folder.string(), "searchable"),
              (std::vector<SearchHit>{{"p1", "First page", "some [searchable] words"}}));
    EXPECT_EQ(backlinks(folder.string(), "p2"), (std::vector<SearchHit>{{"p1", "First page", ""}}));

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
    EXPECT_TRUE(names_in(workspace.path()).empty());
}

TEST(SavePage, KeepsThePageFileWhenTheIndexCannotBeOpened) {
    TempFolder workspace;
    TempFolder outside;
    std::filesystem::create_symlink(outside.path() / "index.db", workspace.path() / ".lvindex.db");
    write_whole_file(outside.path() / "index.db", "");
    const auto saved = save_page(workspace.str(), "p", "content", "t", "x", {});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "link leads outside the workspace");
    EXPECT_EQ(read_whole_file(pages_folder(workspace) / "p.json"), "content");
}

TEST(SavePage, ReportsTheSystemsMessageWhenThePagesFolderCannotBeMade) {
    TempFolder workspace;
    write_whole_file(workspace.path() / "pages", "a file where the folder belongs");
    const auto saved = save_page(workspace.str(), "p", "content", "t", "x", {});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Not a directory");
}

TEST(SavePage, AFullDiskLeavesThePreviousPageFileWhole) {
    TempFolder workspace;
    const std::string previous = "{\"previous\":true}";
    ASSERT_TRUE(save_page(workspace.str(), "p", previous, "Old", "old", {}).has_value());
    const std::string larger(64 * 1024, 'n');
    const auto error =
        with_file_size_limit(4096, [&] { return save_page(workspace.str(), "p", larger, "New", "new", {}); });
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_whole_file(pages_folder(workspace) / "p.json"), previous);
    EXPECT_EQ(names_in(pages_folder(workspace)), std::vector<std::string>{"p.json"}) << "no temporary file is left";
    EXPECT_EQ(search_pages(workspace.str(), "old"), (std::vector<SearchHit>{{"p", "Old", "[old]"}}));
}

TEST(DeletePage, RemovesTheFileAndTheIndexRows) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "a", "A", "Page A", "alpha", {"b"}).has_value());
    ASSERT_TRUE(save_page(workspace.str(), "b", "B", "Page B", "bravo", {"a"}).has_value());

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
    std::filesystem::remove(pages_folder(workspace) / "a.json");

    ASSERT_TRUE(delete_page(workspace.str(), "a").has_value());
    EXPECT_EQ(search_pages(workspace.str(), "alpha"), std::vector<SearchHit>{});
    EXPECT_EQ(backlinks(workspace.str(), "b"), std::vector<SearchHit>{});
}

TEST(DeletePage, AFailedRemovalLeavesTheIndexAlone) {
    TempFolder workspace;
    ASSERT_TRUE(save_page(workspace.str(), "a", "A", "Page A", "alpha", {}).has_value());
    std::filesystem::remove(pages_folder(workspace) / "a.json");
    std::filesystem::create_directories(pages_folder(workspace) / "a.json" / "inside");

    const auto deleted = delete_page(workspace.str(), "a");
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error(), "Is a directory");
    EXPECT_EQ(search_pages(workspace.str(), "alpha"), (std::vector<SearchHit>{{"a", "Page A", "[alpha]"}}));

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
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(read_page(workspace.string(), id), expected) << id;

    TempFolder linked_pages;
    std::filesystem::create_directory_symlink(outside.path() / "other", linked_pages.path() / "pages");
    EXPECT_EQ(read_page(linked_pages.str(), "p"),
              quorvel::Result<std::string>(quorvel::fail("link leads outside the workspace")));

    TempFolder linked_manifest;
    std::filesystem::create_symlink(outside.path() / "secret.json", linked_manifest.path() / "manifest.json");
    EXPECT_EQ(open_workspace(linked_manifest.str()),
              quorvel::Result<Manifest>(quorvel::fail("link leads outside the workspace")));

    TempFolder linked_index;
    write_whole_file(outside.path() / "notes.db", "");
    std::filesystem::create_symlink(outside.path() / "notes.db", linked_index.path() / ".lvindex.db");
    EXPECT_EQ(open_workspace(linked_index.str()),
              quorvel::Result<Manifest>(quorvel::fail("link leads outside the workspace")));
    EXPECT_EQ(save_page(linked_index.str(), "p", "[]", "P", "words", {}),
              quorvel::Result<void>(quorvel::fail("link leads outside the workspace")));
    EXPECT_EQ(read_whole_file(outside.path() / "notes.db"), "");
}

// A large page file is refused before it is read, so a sparse file of 32 GiB takes no memory.
TEST(WorkspaceReads, RefuseAFileTooLargeForTheWebUi) {
    TempFolder workspace;
    const auto page = pages_folder(workspace) / "big.json";
    write_whole_file(page, "");
    std::filesystem::resize_file(page, 32ull << 30);
    EXPECT_EQ(read_page(workspace.str(), "big"),
              quorvel::Result<std::string>(quorvel::fail(
                  page.string() + " is too large to read (34359738368 bytes; the limit is 1073741824 bytes)")));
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
    write_whole_file(workspace.path() / ".lvindex.db", std::string(4096, 'x'));
    EXPECT_EQ(open_workspace(workspace.str()), quorvel::Result<Manifest>(sample_manifest()));
    EXPECT_EQ(read_page(workspace.str(), "c"), quorvel::Result<std::string>("[]"));
    EXPECT_EQ(save_page(workspace.str(), "c", "[]", "Child", "words", {}), quorvel::Result<void>());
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
            const auto temporary = quorvel::create_temporary_beside(target);
            if (temporary) [[maybe_unused]]
                const auto written = ::write(temporary->fd.get(), "half a fi", 9);
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> kept = {".notes.tmp", ".manifest.json.ABCDEFGH.tmp", "manifest.json.abcdefgh.tmp"};
    for (const auto& name : kept)
        write_whole_file(workspace.path() / name, "the user's own");
    ASSERT_EQ(names_in(pages_folder(workspace)).size(), 2u);
    ASSERT_EQ(names_in(workspace.path() / "assets").size(), 1u);

    ASSERT_TRUE(open_workspace(workspace.str()));
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".lvindex.db", "assets", "manifest.json", "pages"});
    std::ranges::sort(expected);
    EXPECT_EQ(names_in(workspace.path()), expected);
    EXPECT_EQ(names_in(pages_folder(workspace)), std::vector<std::string>{"p1.json"});
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{});
}

TEST(WorkspaceCommands, RefuseAPathHoldingANulByte) {
    TempFolder folder;
    const std::string cut = folder.str() + std::string(1, '\0') + "/elsewhere";
    const auto refused = quorvel::fail("path holds a NUL byte");
    EXPECT_EQ(open_workspace(cut), quorvel::Result<Manifest>(refused));
    EXPECT_EQ(save_manifest(cut, Manifest{}), quorvel::Result<void>(refused));
    EXPECT_EQ(read_page(cut, "p1"), quorvel::Result<std::string>(refused));
    EXPECT_EQ(save_page(cut, "p1", "[]", "", "", {}), quorvel::Result<void>(refused));
    EXPECT_EQ(delete_page(cut, "p1"), quorvel::Result<void>(refused));
    EXPECT_EQ(read_asset(cut, "a.png"), quorvel::Result<std::string>(refused));
    EXPECT_EQ(import_cover(folder.str(), "assets/c.png", cut), quorvel::Result<std::string>(refused));
    EXPECT_EQ(search_pages(cut, "word"), quorvel::Result<std::vector<SearchHit>>(refused));
    EXPECT_EQ(backlinks(cut, "p1"), quorvel::Result<std::vector<SearchHit>>(refused));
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

    const auto odd = import_cover(workspace.str(), "assets//new/./x.png", (chosen.path() / "second.png").string());
    ASSERT_TRUE(odd.has_value()) << odd.error();
    EXPECT_EQ(*odd, "assets//new/./x.png") << "the answer is dest as received, not the joined path";
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "new" / "x.png"), "second");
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
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "kept.png"), "kept");
    EXPECT_EQ(names_in(workspace.path()), std::vector<std::string>{"assets"});
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{"kept.png"});
}

TEST(ImportCover, AFullDiskLeavesThePreviousCoverWhole) {
    TempFolder workspace;
    TempFolder chosen;
    write_whole_file(workspace.path() / "assets" / "c.png", "previous cover");
    write_whole_file(chosen.path() / "big.png", std::string(64 * 1024, 'b'));
    const auto error = with_file_size_limit(
        4096, [&] { return import_cover(workspace.str(), "assets/c.png", (chosen.path() / "big.png").string()); });
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read_whole_file(workspace.path() / "assets" / "c.png"), "previous cover");
    EXPECT_EQ(names_in(workspace.path() / "assets"), std::vector<std::string>{"c.png"});
}

} // namespace
