// A process saving pages and the manifest is killed at random moments; afterwards every page file and the
// manifest still hold one whole version, and every index row agrees with its links.
#include "lib/records.hpp"
#include "lib/search_index.hpp"
#include "lib/workspace_store.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> page_ids = {"page-0", "page-1", "page-2", "page-3"};
constexpr int kills = 30;
// Kills go on past `kills` until one whole round of saves has landed, but never beyond this many.
constexpr int most_kills = 120;

// A page's content at one generation: large enough that a write takes a while, and different in every
// generation, so a shortened or mixed file cannot pass for a whole one.
std::string content_of(const std::string& id, long generation) {
    const auto number = std::to_string(generation);
    std::string text = "{\"id\": \"" + id + "\", \"generation\": " + number + ", \"blocks\": [";
    for (int block = 0; block < 400; ++block) {
        text += block == 0 ? "" : ", ";
        text += "{\"type\": \"paragraph\", \"text\": \"generation ";
        text += number;
        text += " block ";
        text += std::to_string(block);
        text += " with some filler text to give the file its size\"}";
    }
    return text + "]}";
}

std::string title_of(long generation) { return "generation " + std::to_string(generation); }

// The links change with the generation, so a row and its links can be matched.
std::vector<std::string> links_of(long generation) {
    std::vector<std::string> links;
    for (long link = 0; link < 1 + generation % 4; ++link)
        links.push_back("target-" + std::to_string(generation % 7) + "-" + std::to_string(link));
    return links;
}

// The manifest at one generation, which it carries as its version; long titles make it large enough that
// its write takes a while.
quorvel::Manifest manifest_of(std::uint32_t generation) {
    quorvel::Manifest manifest;
    manifest.version = generation;
    const std::string filler(16 * 1024, 'm');
    for (int page = 0; page < 24; ++page)
        manifest.pages.push_back(
            quorvel::PageNode{.id = "node-" + std::to_string(page),
                              .title = title_of(generation) + " node " + std::to_string(page) + " " + filler,
                              .kind = "page",
                              .icon = {},
                              .cover = {},
                              .tags = {"tag"},
                              .children = {}});
    return manifest;
}

// Saves every page and then the manifest again and again, each counting on from the generation it holds.
[[noreturn]] void keep_saving(const std::string& workspace, const std::vector<long>& held, std::uint32_t manifest) {
    for (long round = 1;; ++round) {
        for (std::size_t page = 0; page < page_ids.size(); ++page) {
            const auto& id = page_ids[page];
            const long generation = held[page] + round;
            if (!quorvel::save_page(workspace, id, content_of(id, generation), title_of(generation), "words",
                                    links_of(generation)))
                ::_exit(2);
        }
        if (!quorvel::save_manifest(workspace, manifest_of(manifest + static_cast<std::uint32_t>(round))))
            ::_exit(3);
    }
}

// The generation a page file holds, or -1 when the file is not a whole version.
long generation_in_file(const std::filesystem::path& file, const std::string& id) {
    const auto text = read_whole_file(file);
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("generation"))
        return -1;
    const auto generation = parsed["generation"].get<long>();
    return text == content_of(id, generation) ? generation : -1;
}

struct IndexedPage {
    int rows = 0;
    std::string title;
    std::vector<std::string> links;
};

IndexedPage indexed(const TempFolder& workspace, const std::string& id) {
    // Opening through the store first lets SQLite roll back a transaction the killed process left behind.
    EXPECT_TRUE(quorvel::open_index(workspace.path()).has_value());
    IndexedPage page;
    sqlite3* database = nullptr;
    sqlite3_open((workspace.path() / ".lvindex.db").c_str(), &database);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT title FROM pages_fts WHERE id = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++page.rows;
        page.title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(database, "SELECT dst_id FROM links WHERE src_id = ?1 ORDER BY rowid", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        page.links.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return page;
}

long generation_of_title(const std::string& title) {
    return title.starts_with("generation ") ? std::stol(title.substr(11)) : -1;
}

TEST(CrashSafety, AKilledSaveLeavesEveryFileWholeAndTheIndexConsistent) {
    TempFolder workspace;
    // The generation of each page's file and of its index row, as last seen.
    std::vector<long> in_file(page_ids.size(), 0);
    std::vector<long> in_index(page_ids.size(), 0);
    std::uint32_t manifest = 0;
    for (const auto& id : page_ids)
        ASSERT_TRUE(quorvel::save_page(workspace.str(), id, content_of(id, 0), title_of(0), "words", links_of(0)));
    ASSERT_TRUE(quorvel::save_manifest(workspace.str(), manifest_of(0)));

    // Kills land anywhere within two rounds of saves, however fast this machine's disk is.
    const auto started = std::chrono::steady_clock::now();
    for (const auto& id : page_ids)
        ASSERT_TRUE(quorvel::save_page(workspace.str(), id, content_of(id, 0), title_of(0), "words", links_of(0)));
    ASSERT_TRUE(quorvel::save_manifest(workspace.str(), manifest_of(0)));
    const auto round =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(std::random_device{}());
    long longest_delay_us = 2 * round.count();
    for (int kill = 0; kill < kills || (manifest == 0 && kill < most_kills); ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            keep_saving(workspace.str(), in_file, manifest);
        const long delay = std::uniform_int_distribution<long>(0, longest_delay_us)(random);
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed on its own with status " << status;

        const auto where_manifest = "kill " + std::to_string(kill) + " after " + std::to_string(delay) + " us";
        const auto opened = quorvel::open_workspace(workspace.str());
        ASSERT_TRUE(opened.has_value()) << where_manifest << ": " << opened.error();
        ASSERT_GE(opened->version, manifest) << where_manifest;
        ASSERT_EQ(*opened, manifest_of(opened->version)) << where_manifest << ": the manifest is not a whole version";
        manifest = opened->version;

        for (std::size_t page = 0; page < page_ids.size(); ++page) {
            const auto& id = page_ids[page];
            const auto where = "kill " + std::to_string(kill) + " after " + std::to_string(delay) + " us, " + id;
            const auto file = generation_in_file(workspace.path() / "pages" / (id + ".json"), id);
            ASSERT_GE(file, in_file[page]) << where << ": the file is not a whole version at least as new";

            const auto row = indexed(workspace, id);
            ASSERT_EQ(row.rows, 1) << where;
            const auto index = generation_of_title(row.title);
            // The index follows the file: it holds the file's generation, or the one saved before it when the
            // process died between writing the file and updating the index.
            const long before = file > in_file[page] + 1 ? file - 1 : in_index[page];
            ASSERT_TRUE(index == file || index == before)
                << where << ": file generation " << file << ", index generation " << index << ", expected " << file
                << " or " << before;
            EXPECT_EQ(row.links, links_of(index)) << where;
            in_file[page] = file;
            in_index[page] = index;
        }
        // On a loaded machine a round takes longer than the one measured above: widen the window until the
        // saving process gets through a whole round, so the kills also land after completed saves.
        if (manifest == 0)
            longest_delay_us += longest_delay_us / 2;
    }
    EXPECT_GT(manifest, 0u) << "no round of saves ever completed, so the kills tested nothing";
}

} // namespace
