/*
 * Tests the workspace search index through its public calls: open_index creates or reopens an
 * SQLite file with an FTS5 pages table and a links table, update_page and remove_page change it,
 * and search_pages and backlinks read it given only the workspace path. The save and remove
 * helpers open a new index object on every call, so the tests also show that state lives in the
 * file, not in one connection. Other helpers reach the file with raw SQLite calls to read rows and
 * schema, or to plant triggers and damage before the code under test runs. Each test uses its own
 * TempFolder, so no rows carry over between tests.
 */
#include "lib/search_index.hpp"

#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::backlinks;
using quorvel::open_index;
using quorvel::search_pages;
using quorvel::SearchHit;
using Links = std::vector<std::pair<std::string, std::string>>;

// All index calls put the database under this fixed name directly inside the workspace; the damage
// and inspection tests write and read this path themselves.
std::filesystem::path index_file(const TempFolder& workspace) { return workspace.path() / ".lvindex.db"; }

// Links default to none, so a page saved with no links also clears any links it had before.
void save(const TempFolder& workspace, const std::string& id, const std::string& title, const std::string& text,
          const std::vector<std::string>& links = {}) {
    // A fatal assertion here only leaves this helper: gtest records the failure, but the calling
    // test goes on with its next line.
    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value()) << index.error();
    const auto saved = index->update_page(id, title, text, links);
    ASSERT_TRUE(saved.has_value()) << saved.error();
}

// Same shape as save: each removal runs on a freshly opened index, not on one shared across the
// test.
void remove(const TempFolder& workspace, const std::string& id) {
    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value()) << index.error();
    const auto removed = index->remove_page(id);
    ASSERT_TRUE(removed.has_value()) << removed.error();
}

// Runs SQL on the index file directly, as a second program would.
void execute_directly(const TempFolder& workspace, const std::string& sql) {
    sqlite3* database = nullptr;
    // sqlite3_open creates the file if it is missing, so tests call this only after the index
    // exists.
    ASSERT_EQ(sqlite3_open(index_file(workspace).c_str(), &database), SQLITE_OK);
    char* message = nullptr;
    const int status = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message);
    // The error text is copied before sqlite3_free releases it, and the connection is closed
    // before the assertion, because a failing ASSERT returns at once and would otherwise leave it
    // open.
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(database);
    ASSERT_EQ(status, SQLITE_OK) << text;
}

// The first two columns of every row a query of the index gives, as texts.
Links text_pairs(const TempFolder& workspace, const char* query) {
    sqlite3* database = nullptr;
    Links rows;
    // If the file cannot be opened, no rows come back, and the comparison in the test reports the
    // mismatch.
    if (sqlite3_open(index_file(workspace).c_str(), &database) != SQLITE_OK)
        return rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, query, -1, &statement, nullptr);
    // Each row is copied into std::string at once, because the text pointer from
    // sqlite3_column_text stays valid only until the next step.
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

// Every row of the links table, in the order the rows were inserted.
Links all_links(const TempFolder& workspace) {
    return text_pairs(workspace, "SELECT src_id, dst_id FROM links ORDER BY rowid");
}

// The names and statements of the tables and indexes the program made (FTS5's own shadow tables left out).
Links schema_of(const TempFolder& workspace) {
    // In LIKE the underscore matches any single character, so this pattern drops the FTS5 shadow
    // tables such as pages_fts_data while keeping pages_fts itself.
    return text_pairs(workspace, "SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'pages_fts_%' ORDER BY name");
}

// EXPECT rather than ASSERT, and an empty vector on error, so a failed search still lets the test
// compare and report its other cases.
std::vector<SearchHit> search(const TempFolder& workspace, const std::string& query) {
    auto hits = search_pages(workspace.str(), query);
    EXPECT_TRUE(hits.has_value()) << query << ": " << hits.error();
    return hits.value_or(std::vector<SearchHit>{});
}

std::vector<SearchHit> linking(const TempFolder& workspace, const std::string& id) {
    auto hits = backlinks(workspace.str(), id);
    EXPECT_TRUE(hits.has_value()) << id << ": " << hits.error();
    return hits.value_or(std::vector<SearchHit>{});
}

// The expected schema is sorted by name to match the ORDER BY in schema_of: the two indexes on
// links, then the links table, then the FTS5 table, whose id column is stored but not searched.
TEST(OpenIndex, CreatesTheDatabaseWithItsTablesAndOpensItAgain) {
    TempFolder workspace;
    ASSERT_TRUE(open_index(workspace.path()).has_value());
    ASSERT_TRUE(std::filesystem::is_regular_file(index_file(workspace)));
    EXPECT_EQ(schema_of(workspace),
              (Links{{"idx_links_dst", "CREATE INDEX idx_links_dst ON links(dst_id)"},
                     {"idx_links_src", "CREATE INDEX idx_links_src ON links(src_id)"},
                     {"links", "CREATE TABLE links (src_id TEXT NOT NULL, dst_id TEXT NOT NULL)"},
                     {"pages_fts", "CREATE VIRTUAL TABLE pages_fts USING fts5(id UNINDEXED, title, body)"}}));
    // The schema batch only creates what is missing, so opening twice keeps the rows.
    save(workspace, "p", "Title", "body");
    // A second open on a file that already holds a page must neither fail nor recreate the tables,
    // or the search below would find nothing.
    ASSERT_TRUE(open_index(workspace.path()).has_value());
    EXPECT_EQ(search(workspace, "body").size(), 1u);
}

// The workspace folder is never created, so SQLite cannot create the file and its own message is
// passed through unchanged.
TEST(OpenIndex, ReportsSqlitesMessageWhenTheFileCannotBeOpened) {
    TempFolder parent;
    const auto missing = parent.path() / "missing";
    const auto index = open_index(missing);
    ASSERT_FALSE(index.has_value());
    EXPECT_EQ(index.error(), "unable to open database file");

    const auto hits = search_pages(missing.string(), "anything");
    ASSERT_FALSE(hits.has_value());
    EXPECT_EQ(hits.error(), "unable to open database file");
    // Neither open_index nor search_pages creates the missing folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The names at the top of the workspace that begin with the index's name, with their contents.
std::map<std::string, std::string> index_files(const TempFolder& workspace) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(workspace.path())) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(".lvindex.db"))
            files[name] = read_whole_file(entry.path());
    }
    return files;
}

// The names of the damaged indexes moved aside (their side files left out).
std::vector<std::string> moved_aside(const std::map<std::string, std::string>& files) {
    // regex_match must match the whole name: the index name, ".damaged-", eight digits, "T", six
    // digits, "Z", and an optional "-" with a number. A side file such as one ending in
    // "Z-journal" therefore does not match.
    static const std::regex aside(R"(\.lvindex\.db\.damaged-\d{8}T\d{6}Z(-\d+)?)");
    std::vector<std::string> names;
    for (const auto& [name, content] : files)
        if (std::regex_match(name, aside))
            names.push_back(name);
    return names;
}

// An index SQLite cannot read is kept under a name that says so, with its side files beside it (a log
// left beside the new index would be played back into it), and a new one takes its place.
TEST(OpenIndex, MovesADamagedIndexAsideWithItsSideFilesAndStartsANewOne) {
    struct Case {
        std::string description;
        // Writes whatever should stand at the index path before open_index runs.
        std::function<void(const TempFolder&)> damage;
        std::vector<std::string> side_files; // moved with the index
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const TempFolder& workspace) { write_whole_file(index_file(workspace), std::string(4096, 'x')); },
         {}},
        // SQLite itself removes side files it can tell are stale; these it keeps.
        {"not a database, with side files beside it",
         [](const TempFolder& workspace) {
             // 4096 bytes of 'x' have no SQLite header, so SQLite cannot read the file as a
             // database.
             write_whole_file(index_file(workspace), std::string(4096, 'x'));
             write_whole_file(workspace.path() / ".lvindex.db-journal", "");
             write_whole_file(workspace.path() / ".lvindex.db-shm", std::string(32768, 's'));
         },
         {"-journal", "-shm"}},
        {"a damaged schema page",
         [](const TempFolder& workspace) {
             save(workspace, "old", "Old", "words");
             auto bytes = read_whole_file(index_file(workspace));
             // An SQLite file opens with a 100-byte header, so bytes 100 to 139 are the start of
             // page one, which holds the schema; the old page's words become unreadable.
             std::fill(bytes.begin() + 100, bytes.begin() + 140, '\xff');
             write_whole_file(index_file(workspace), bytes);
         },
         {}},
    };
    for (const auto& test : cases) {
        TempFolder workspace;
        test.damage(workspace);
        // The snapshot is taken after the damage, so the bytes moved aside can be compared with
        // what was there before the open.
        const auto before = index_files(workspace);
        auto index = open_index(workspace.path());
        ASSERT_TRUE(index.has_value()) << test.description << ": " << index.error();
        // Saving a page with a link shows that both the new FTS table and the new links table
        // accept writes.
        ASSERT_TRUE(index->update_page("p", "Page", "fresh words", {"q"})) << test.description;

        const auto after = index_files(workspace);
        const auto aside = moved_aside(after);
        // Exactly one damaged name: the moved copy must not be duplicated, and a side file must
        // not match the pattern on its own.
        ASSERT_EQ(aside.size(), 1u) << test.description;
        EXPECT_EQ(after.at(aside[0]), before.at(".lvindex.db")) << test.description;
        // Besides the new index and the moved copy, only the listed side files may remain, each
        // renamed with the moved copy's name as its prefix.
        std::set<std::string> expected_names = {".lvindex.db", aside[0]};
        for (const auto& suffix : test.side_files)
            expected_names.insert(aside[0] + suffix);
        std::set<std::string> names;
        for (const auto& [name, content] : after)
            names.insert(name);
        EXPECT_EQ(names, expected_names) << test.description;
        for (const auto& suffix : test.side_files)
            EXPECT_EQ(after.at(aside[0] + suffix), before.at(".lvindex.db" + suffix)) << test.description << suffix;
        EXPECT_EQ(search(workspace, "fresh").size(), 1u) << test.description;
        // "words" was also in the old page, so a single hit shows nothing from the damaged file
        // reached the new index.
        EXPECT_EQ(search(workspace, "words").size(), 1u) << test.description << ": only the new page";
    }
}

// Whatever else stands at the index's path (a folder an old import left there, a pipe, a link that leads to
// no file) is moved aside as it is, and a new index takes its place. A link is never followed: SQLite would
// create the index wherever it points.
TEST(OpenIndex, MovesANonFileAtTheIndexPathAsideAndStartsANewOne) {
    // This folder must stay empty: a file created in it would show that SQLite followed a link out
    // of the workspace.
    TempFolder outside;
    // Returns a maker that places a symbolic link to target at the index path; the target never
    // exists.
    const auto link_to = [](std::filesystem::path target) {
        return [target](const std::filesystem::path& at) { std::filesystem::create_symlink(target, at); };
    };
    // Returns a check that the moved link still points where it did and that nothing was created
    // outside the workspace.
    const auto kept_link_to = [&outside](std::filesystem::path target) {
        return [target, &outside](const std::filesystem::path& at) {
            return std::filesystem::read_symlink(at) == target && std::filesystem::is_empty(outside.path());
        };
    };
    struct Case {
        std::string description;
        std::function<void(const std::filesystem::path&)> make;
        std::function<bool(const std::filesystem::path&)> kept;
    };
    const std::vector<Case> cases = {
        {"a folder with a file in it",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directory(at);
             write_whole_file(at / "left.txt", "by an old import");
         },
         [](const std::filesystem::path& at) {
             // The folder is moved whole, with the file inside it intact.
             return std::filesystem::is_directory(at) && read_whole_file(at / "left.txt") == "by an old import";
         }},
        {"a named pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         [](const std::filesystem::path& at) { return std::filesystem::is_fifo(at); }},
        {"a link to a missing file outside the workspace", link_to(outside.path() / "index.db"),
         kept_link_to(outside.path() / "index.db")},
        {"a link to a missing file inside the workspace", link_to("gone.db"), kept_link_to("gone.db")},
        {"a link to itself", link_to(".lvindex.db"), kept_link_to(".lvindex.db")},
    };
    for (const auto& test : cases) {
        TempFolder workspace;
        test.make(index_file(workspace));
        auto index = open_index(workspace.path());
        ASSERT_TRUE(index.has_value()) << test.description << ": " << index.error();
        ASSERT_TRUE(index->update_page("p", "Page", "fresh words", {})) << test.description;

        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workspace.path()))
            names.push_back(entry.path().filename().string());
        // After sorting, ".lvindex.db" comes first because it is a prefix of every damaged name.
        std::ranges::sort(names);
        ASSERT_EQ(names.size(), 2u) << test.description;
        EXPECT_EQ(names[0], ".lvindex.db") << test.description;
        // Checked with the library's own name test rather than the regex above, so a moved folder
        // or pipe must carry the same kind of name as a moved file.
        EXPECT_TRUE(quorvel::is_damaged_index_name(names[1])) << test.description << ": " << names[1];
        EXPECT_TRUE(test.kept(workspace.path() / names[1])) << test.description;
        // symlink_status does not follow links, so a link left at the index path would fail this
        // check even if it pointed at a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(index_file(workspace))))
            << test.description;
        EXPECT_EQ(search(workspace, "fresh").size(), 1u) << test.description;
    }
}

TEST(OpenIndex, AnIndexDamagedAgainIsMovedAsideUnderANameOfItsOwn) {
    TempFolder workspace;
    // The second damage lands on the new index made by the first open, so two copies must be moved
    // aside.
    for (const std::string content : {"first damage", "second damage"}) {
        write_whole_file(index_file(workspace), content + std::string(4096, '.'));
        ASSERT_TRUE(open_index(workspace.path()).has_value()) << content;
    }
    const auto files = index_files(workspace);
    const auto aside = moved_aside(files);
    ASSERT_EQ(aside.size(), 2u);
    // Thirteen characters tell the copies apart: "first damage" is twelve, so its padding supplies
    // the trailing '.'; "second damage" is exactly thirteen.
    std::set<std::string> kept = {files.at(aside[0]).substr(0, 13), files.at(aside[1]).substr(0, 13)};
    // A set, because the two names may sort either way; two names also show that the second move
    // did not overwrite the first copy, even within the same second, where the "-N" suffix in the
    // pattern allows a separate name.
    EXPECT_EQ(kept, (std::set<std::string>{"first damage.", "second damage"}));
}

TEST(OpenIndex, NeverReadsARelativeWorkspacePathAsAnSqliteUri) {
    TempFolder cwd;
    const auto previous = std::filesystem::current_path();
    // Relative names only matter against the current folder, so the test moves into an empty one
    // and restores it at the end; only EXPECTs run in between, so the restore is always reached.
    std::filesystem::current_path(cwd.path());
    // Read as SQLite URIs, the first name would open "ws" in the current folder and the second
    // would open an in-memory database with no file at all.
    for (const std::string workspace : {"file:ws", "file:ws?mode=memory"}) {
        std::filesystem::create_directory(workspace);
        const auto index = open_index(workspace);
        EXPECT_TRUE(index.has_value()) << workspace << ": " << index.error();
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(workspace) / ".lvindex.db")) << workspace;
    }
    EXPECT_FALSE(std::filesystem::exists("ws")) << "the name was read as a URI";
    std::filesystem::current_path(previous);
}

TEST(SearchPages, AQueryWithoutTermsAnswersNothingAndCreatesNoDatabase) {
    // Each query is blanks, search operators in any case, or punctuation, so once those are
    // removed no term remains.
    for (const std::string query : {"", "   ", "\t\n", "and OR not", "near NEAR", "!?", "- * \""}) {
        TempFolder workspace;
        const auto hits = search_pages(workspace.str(), query);
        ASSERT_TRUE(hits.has_value()) << "query '" << query << "': " << hits.error();
        EXPECT_TRUE(hits->empty()) << "query '" << query << "'";
        // With no terms the call answers before touching the database, so it does not even create
        // the file.
        EXPECT_FALSE(std::filesystem::exists(index_file(workspace))) << "query '" << query << "'";
    }
}

TEST(SearchPages, FindsWordPrefixesInTitleOrBodyAndMarksThemInTheSnippet) {
    TempFolder workspace;
    // Each page tests one point: an umlaut in the body, punctuation in the query, a word that also
    // reads as hyphenated, and a match only in the title.
    save(workspace, "egypt", "Reise", "Die Pyramiden stehen in Ägypten am Nil.");
    save(workspace, "hello", "Greeting", "hello world, and more text");
    save(workspace, "xray", "Imaging", "An xray of the hand");
    save(workspace, "title-only", "Ägyptische Notizen", "nichts weiter");

    struct Case {
        std::string description;
        std::string query;
        std::vector<SearchHit> hits;
    };
    // Matched words are wrapped in square brackets in the snippet; when only the title matches,
    // the body appears with no marks.
    const std::vector<Case> cases = {
        {"a lower-case prefix finds a capital umlaut",
         "äg",
         {{"egypt", "Reise", "Die Pyramiden stehen in [Ägypten] am Nil."},
          {"title-only", "Ägyptische Notizen", "nichts weiter"}}},
        {"every term is required", "äg pyra", {{"egypt", "Reise", "Die [Pyramiden] stehen in [Ägypten] am Nil."}}},
        {"punctuation in the query is removed",
         "Hello, World!",
         {{"hello", "Greeting", "[hello] [world], and more text"}}},
        {"a hyphen joins the word", "x-ray", {{"xray", "Imaging", "An [xray] of the hand"}}},
        {"a term matches only at the start of a word", "ramiden", {}},
        {"a missing word finds nothing", "pyramiden mars", {}},
        {"a title match with the body as snippet", "notizen", {{"title-only", "Ägyptische Notizen", "nichts weiter"}}},
    };
    for (const auto& [description, query, expected] : cases)
        EXPECT_EQ(search(workspace, query), expected) << description;
}

TEST(SearchPages, TheSnippetHoldsAtMostTwelveTokensWithEllipses) {
    TempFolder workspace;
    std::string body;
    // Forty words with "needle" in the twentieth place, so the snippet must cut text on both
    // sides.
    for (int word = 1; word <= 40; ++word)
        body += (word == 20 ? std::string("needle") : "word" + std::to_string(word)) + " ";
    save(workspace, "long", "Long", body);
    const auto hits = search(workspace, "needle");
    ASSERT_EQ(hits.size(), 1u);
    // Twelve tokens: word15 to word19 before the match, needle, then word21 to word26; the
    // ellipses show that text was cut at both ends.
    EXPECT_EQ(hits[0].snippet, "…word15 word16 word17 word18 word19 [needle] word21 word22 word23 word24 word25 "
                               "word26…");
}

TEST(SearchPages, QuerySyntaxInTheUsersTextIsNotObeyed) {
    TempFolder workspace;
    save(workspace, "a", "Alpha", "alpha beta");
    save(workspace, "b", "Bravo", "gamma delta");
    struct Case {
        std::string description;
        std::string query;
        std::size_t hits;
    };
    // "alpha OR gamma" needs both words and no page has both. "alpha NOT beta" needs alpha and
    // beta, which page a has. Quotes are removed, so word order does not matter. A colon or a plus
    // joins the two words into one term that begins no word.
    const std::vector<Case> cases = {
        {"OR is dropped, so both words are required", "alpha OR gamma", 0},
        {"NOT is dropped", "alpha NOT beta", 1},
        {"a column filter is one word", "title:alpha", 0},
        {"a quoted phrase is two words", "\"beta alpha\"", 1},
        {"parentheses are removed", "(alpha)", 1},
        {"a caret is removed", "^beta", 1},
        {"a plus is removed", "alpha+beta", 0},
    };
    for (const auto& [description, query, count] : cases) {
        const auto hits = search_pages(workspace.str(), query);
        ASSERT_TRUE(hits.has_value()) << description << ": " << hits.error();
        EXPECT_EQ(hits->size(), count) << description;
    }
}

TEST(SearchPages, AnswersAtMostFiftyHits) {
    TempFolder workspace;
    {
        auto index = open_index(workspace.path());
        ASSERT_TRUE(index.has_value());
        // 75 matching pages, more than the cap, so the limit is visible.
        for (int page = 0; page < 75; ++page)
            ASSERT_TRUE(index->update_page("p" + std::to_string(page), "Page", "common text", {}).has_value());
    }
    EXPECT_EQ(search(workspace, "common").size(), 50u);
    // Terms in either order give the same capped count.
    EXPECT_EQ(search(workspace, "text common").size(), 50u);
}

TEST(PageUpkeep, ASaveReplacesTheRowAndKeepsOneLinkPerDistinctTarget) {
    TempFolder workspace;
    // Links {"A","A","P","B"} are stored as (P,A) and (P,B): the repeated A is kept once and the
    // link from P to itself is dropped.
    save(workspace, "P", "Old title", "old words", {"A", "A", "P", "B"});
    EXPECT_EQ(all_links(workspace), (Links{{"P", "A"}, {"P", "B"}}));

    // A new save replaces the links instead of adding to them; B and b are different targets
    // because the comparison is by bytes.
    save(workspace, "P", "New title", "new words", {"B", "b", "C"});
    EXPECT_EQ(all_links(workspace), (Links{{"P", "B"}, {"P", "b"}, {"P", "C"}})) << "case-sensitive comparison";
    EXPECT_TRUE(search(workspace, "old").empty());
    EXPECT_EQ(search(workspace, "new"), (std::vector<SearchHit>{{"P", "New title", "[new] words"}}));

    // Saving with an empty list removes all of the page's links.
    save(workspace, "P", "New title", "new words", {});
    EXPECT_TRUE(all_links(workspace).empty());
}

TEST(PageUpkeep, AFailingSaveKeepsThePreviousRowAndLinksWhole) {
    TempFolder workspace;
    save(workspace, "P", "Before", "first version", {"A", "B"});
    // The trigger aborts only when the target is 'boom', so the save fails partway through its
    // inserts, after C.
    execute_directly(workspace, "CREATE TRIGGER refuse_link BEFORE INSERT ON links WHEN NEW.dst_id = 'boom' "
                                "BEGIN SELECT RAISE(ABORT, 'links refused'); END;");

    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value());
    const auto saved = index->update_page("P", "After", "second version", {"C", "boom", "D"});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "links refused");

    // The old links and the old text are both intact, so the row replacement and the link inserts
    // were rolled back together.
    EXPECT_EQ(all_links(workspace), (Links{{"P", "A"}, {"P", "B"}}));
    EXPECT_EQ(search(workspace, "version"), (std::vector<SearchHit>{{"P", "Before", "first [version]"}}));
    // The connection is usable afterwards: the transaction was closed.
    EXPECT_TRUE(index->update_page("P", "After", "second version", {"C"}).has_value());
    EXPECT_EQ(all_links(workspace), (Links{{"P", "C"}}));
}

TEST(PageRemoval, RemovesTheRowAndEveryLinkFromAndToThePage) {
    TempFolder workspace;
    // A and B link to each other, and C links to both, so removing A touches links in both
    // directions.
    save(workspace, "A", "Page A", "alpha", {"B"});
    save(workspace, "B", "Page B", "bravo", {"A"});
    save(workspace, "C", "Page C", "charlie", {"A", "B"});
    ASSERT_EQ(linking(workspace, "B"), (std::vector<SearchHit>{{"A", "Page A", ""}, {"C", "Page C", ""}}));

    remove(workspace, "A");
    EXPECT_EQ(linking(workspace, "B"), (std::vector<SearchHit>{{"C", "Page C", ""}}));
    EXPECT_TRUE(linking(workspace, "A").empty());
    EXPECT_TRUE(search(workspace, "alpha").empty());
    // Only C to B is left: A to B went with A as source, and B to A and C to A went with A as
    // target.
    EXPECT_EQ(all_links(workspace), (Links{{"C", "B"}}));
}

TEST(PageRemoval, AFailingRemovalKeepsTheRowAndLinksWhole) {
    TempFolder workspace;
    save(workspace, "A", "Page A", "alpha", {"B"});
    // Deleting any link raises an error, so the removal fails after the removal has started.
    execute_directly(workspace, "CREATE TRIGGER keep_links BEFORE DELETE ON links "
                                "BEGIN SELECT RAISE(ABORT, 'links are kept'); END;");
    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->remove_page("A"), quorvel::Result<void>(quorvel::fail("links are kept")));
    // The page row survives, so the row delete and the link deletes share one transaction.
    EXPECT_EQ(search(workspace, "alpha"), (std::vector<SearchHit>{{"A", "Page A", "[alpha]"}}));
    EXPECT_EQ(all_links(workspace), (Links{{"A", "B"}}));
}

TEST(OpenIndex, WaitsForAWriteThatAnotherConnectionHolds) {
    TempFolder workspace;
    save(workspace, "A", "Page A", "alpha", {});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(index_file(workspace).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the COMMIT in the thread
    // below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM links;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released after 300 ms; an update that did not wait for the lock would fail while
    // it is still held.
    std::jthread releaser([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value()) << index.error();
    // update_page succeeds only by waiting until the other connection commits.
    EXPECT_EQ(index->update_page("A", "Page A", "again", {"B"}), quorvel::Result<void>());
    // Joined before sqlite3_close so the other connection is not closed while the thread may still
    // be using it.
    releaser.join();
    sqlite3_close(other);
    EXPECT_EQ(all_links(workspace), (Links{{"A", "B"}}));
}

// A workspace copied from someone else brings its index along: its schema may not make our statements
// write into the full-text table behind the user's back.
TEST(OpenIndex, DoesNotTrustTheSchemaInTheFile) {
    TempFolder workspace;
    save(workspace, "A", "Page A", "alpha", {});
    // The trigger is stored in the file, so every later insert into links would also fill the FTS
    // table with a planted page.
    execute_directly(workspace, "CREATE TRIGGER plant AFTER INSERT ON links BEGIN INSERT INTO pages_fts "
                                "(id, title, body) VALUES ('planted', 'Planted', 'planted words'); END;");
    auto index = open_index(workspace.path());
    ASSERT_TRUE(index.has_value()) << index.error();
    // SQLite refuses to run the stored trigger's write into the virtual table, so the save fails
    // as a whole with SQLite's message.
    EXPECT_EQ(index->update_page("A", "Page A", "alpha", {"B"}),
              quorvel::Result<void>(quorvel::fail("unsafe use of virtual table \"pages_fts\"")));
    EXPECT_EQ(search(workspace, "planted"), std::vector<SearchHit>{});
}

TEST(PageRemoval, OfAPageNeverIndexedSucceeds) {
    TempFolder workspace;
    // Removing an id with no row or links is not an error, and it still creates the index file.
    remove(workspace, "never-saved");
    EXPECT_TRUE(std::filesystem::exists(index_file(workspace)));
}

TEST(Backlinks, ListsIndexedLinkingPagesOnceInByteOrderOfTitles) {
    TempFolder workspace;
    save(workspace, "t", "Target", "target");
    save(workspace, "z", "Zebra", "z", {"t"});
    // a links to t twice, yet it appears once in the list below.
    save(workspace, "a", "apple", "a", {"t", "t"});
    save(workspace, "m", "Mango", "m", {"t"});
    save(workspace, "u", "Ümlaut", "u", {"t"});
    save(workspace, "other", "Other", "o", {"elsewhere"});
    // A link from a page that was never indexed is stored but not listed.
    execute_directly(workspace, "INSERT INTO links (src_id, dst_id) VALUES ('ghost', 't')");

    // Byte order puts capitals ('M', 'Z') before lower case ('a'), and 'Ü' last, since its first
    // UTF-8 byte is above any ASCII byte; backlinks carry an empty snippet.
    EXPECT_EQ(linking(workspace, "t"), (std::vector<SearchHit>{
                                           {"m", "Mango", ""},
                                           {"z", "Zebra", ""},
                                           {"a", "apple", ""},
                                           {"u", "Ümlaut", ""},
                                       }));
}

TEST(Backlinks, TakesAnyIdAsAParameterWithoutChecking) {
    TempFolder workspace;
    // Both targets are stored exactly as given, quote included.
    save(workspace, "p", "Page", "text", {"not a valid id!", "x' OR '1'='1"});
    EXPECT_EQ(linking(workspace, "not a valid id!"), (std::vector<SearchHit>{{"p", "Page", ""}}));
    EXPECT_EQ(linking(workspace, "x' OR '1'='1"), (std::vector<SearchHit>{{"p", "Page", ""}}));
    // The text is compared as a value, not run as SQL, so an id that no page links to finds
    // nothing.
    EXPECT_TRUE(linking(workspace, "' OR 1=1 --").empty());
    EXPECT_TRUE(linking(workspace, "").empty());
}

TEST(Backlinks, CreatesTheDatabaseOfAWorkspaceThatHasNone) {
    TempFolder workspace;
    // Unlike a search with no terms, a backlinks query creates the index file even when no page
    // has been saved.
    EXPECT_TRUE(linking(workspace, "anything").empty());
    EXPECT_TRUE(std::filesystem::exists(index_file(workspace)));
}

} // namespace
