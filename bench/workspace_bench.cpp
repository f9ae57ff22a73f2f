// Times the workspace commands on generated workspaces and sets each beside its floor, measured in the same
// run: for a save, the page file's write with its syncs (temporary file flushed, renamed, folder flushed) and
// the same index statements on one connection that stays open (no open, no schema); for a search, `grep -rli`
// over the page files with every word of the same query, which is what a user without an index would run;
// for backlinks, the same query on one open connection; for opening a workspace, reading "manifest.json" and
// parsing it with a general JSON library. Each command and its floor are sampled in alternating rounds, and
// every ratio is the command's median over the floor's.
//
//     build/bench/workspace_bench                     # 1,000 and 10,000 pages
//     build/bench/workspace_bench 1000 10000 50000    # any list of sizes
#include "base/atomic_file.hpp"
#include "generated_manifest.hpp"
#include "lib/search_index.hpp"
#include "lib/workspace_store.hpp"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// posix_spawnp is given this environment, so the grep and xargs children inherit it.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The list is ordered by rank, and the Generator weights the word at rank r by 1/(r+1).
const std::vector<std::string> words = {
    "the",           "of",          "and",        "to",          "in",           "is",           "for",
    "that",          "with",        "on",         "as",          "be",           "this",         "by",
    "are",           "from",        "or",         "it",          "at",           "an",           "can",
    "which",         "page",        "data",       "system",      "user",         "file",         "project",
    "team",          "release",     "version",    "build",       "test",         "server",       "client",
    "request",       "response",    "error",      "message",     "document",     "workspace",    "search",
    "index",         "query",       "result",     "table",       "column",       "record",       "field",
    "value",         "number",      "text",       "title",       "section",      "chapter",      "summary",
    "outline",       "design",      "decision",   "meeting",     "notes",        "agenda",       "action",
    "owner",         "deadline",    "schedule",   "budget",      "cost",         "customer",     "support",
    "ticket",        "issue",       "feature",    "requirement", "proposal",     "architecture", "component",
    "module",        "interface",   "service",    "network",     "storage",      "backup",       "restore",
    "archive",       "export",      "import",     "format",      "markdown",     "diagram",      "chart",
    "image",         "cover",       "icon",       "folder",      "tree",         "node",         "link",
    "reference",     "source",      "target",     "process",     "thread",       "memory",       "performance",
    "latency",       "throughput",  "benchmark",  "metric",      "monitoring",   "alert",        "incident",
    "postmortem",    "review",      "approval",   "change",      "deployment",   "rollback",     "pipeline",
    "configuration", "setting",     "option",     "default",     "security",     "password",     "token",
    "account",       "permission",  "role",       "policy",      "compliance",   "audit",        "report",
    "analysis",      "research",    "experiment", "hypothesis",  "observation",  "conclusion",   "recommendation",
    "strategy",      "roadmap",     "milestone",  "quarter",     "goal",         "objective",    "priority",
    "risk",          "dependency",  "assumption", "constraint",  "scope",        "estimate",     "planning",
    "retrospective", "sprint",      "backlog",    "story",       "task",         "subtask",      "epic",
    "label",         "status",      "progress",   "complete",    "pending",      "blocked",      "ready",
    "draft",         "final",       "update",     "history",     "timeline",     "calendar",     "contact",
    "address",       "phone",       "email",      "website",     "portal",       "dashboard",    "widget",
    "layout",        "template",    "style",      "theme",       "color",        "font",         "language",
    "translation",   "glossary",    "definition", "example",     "tutorial",     "guide",        "manual",
    "handbook",      "onboarding",  "training",   "workshop",    "presentation", "slide",        "video",
    "recording",     "transcript",  "question",   "answer",      "feedback",     "survey",       "interview",
    "persona",       "journey",     "prototype",  "mockup",      "wireframe",    "usability",    "accessibility",
    "localization",  "integration", "migration",  "upgrade",     "legacy",       "refactoring",  "cleanup",
    "documentation", "comment",     "annotation", "highlight",   "bookmark",     "favorite",     "archive",
    "trash",         "recovery",    "sync",       "conflict",    "merge",        "branch",       "commit",
    "repository",    "package",     "library",    "framework",   "runtime",      "compiler",     "kernel",
    "driver",        "hardware",    "device",     "sensor",      "signal",       "protocol",     "packet",
    "socket",        "stream",      "buffer",     "cache",       "queue",        "scheduler",    "worker",
    "cluster",       "region",      "zone",       "replica",     "shard",        "partition",    "transaction",
    "commitment",    "contract",    "vendor",     "invoice",     "payment",      "revenue",      "forecast",
};

// Links are target ids as drawn, so they may repeat or point back at the page itself; insert_links
// filters both.
struct Page {
    std::string id;
    std::string title;
    std::string text;
    std::vector<std::string> links;
};

// All randomness comes from one mt19937, so a given seed and call order always reproduce the same
// workspace; run_size seeds it with the page count.
class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {
        std::vector<double> weights;
        for (std::size_t rank = 0; rank < words.size(); ++rank)
            weights.push_back(1.0 / static_cast<double>(rank + 1)); // Word frequencies fall off as in prose.
        // With weights of 1, 1/2, 1/3 and so on, "the" comes up about twice as often as "of" and
        // three times as often as "and".
        m_word = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    }

    std::string word() { return words[m_word(m_random)]; }

    // A sentence has 6 to 18 words and a final period; the first word is capitalised by ASCII
    // offset, which works because every listed word starts with a lowercase letter.
    std::string sentence() {
        std::uniform_int_distribution<int> length(6, 18);
        std::string text;
        const int count = length(m_random);
        for (int i = 0; i < count; ++i) {
            auto next = word();
            if (i == 0)
                next[0] = static_cast<char>(next[0] - 'a' + 'A');
            text += (i == 0 ? "" : " ") + next;
        }
        return text + ".";
    }

    Page page(std::size_t number, std::size_t pages) {
        Page page;
        page.id = id_of(number);
        // For example, a title might be "Release notes 42": two drawn words, the first
        // capitalised, and the page number.
        page.title = capitalised(word()) + " " + word() + " " + std::to_string(number);
        std::uniform_int_distribution<int> words_wanted(200, 500);
        const int wanted = words_wanted(m_random);
        // Spaces stand in for words: text keeps growing by whole sentences until it holds at least
        // `wanted` spaces, so a page has at least wanted + 1 words.
        while (static_cast<int>(std::count(page.text.begin(), page.text.end(), ' ')) < wanted)
            page.text += (page.text.empty() ? "" : " ") + sentence();
        // A few links per page, a fifth of them to the first hundred pages, which thereby collect backlinks.
        std::uniform_int_distribution<int> link_count(0, 6);
        // Both ranges need pages ≥ 1, and hub spans at most the first 100 ids.
        std::uniform_int_distribution<std::size_t> any(0, pages - 1);
        std::uniform_int_distribution<std::size_t> hub(0, std::min<std::size_t>(pages, 100) - 1);
        std::bernoulli_distribution to_hub(0.2);
        // A page gets 0 to 6 links, and each one goes to a hub page with probability 0.2.
        for (int link = link_count(m_random); link > 0; --link)
            page.links.push_back(id_of(to_hub(m_random) ? hub(m_random) : any(m_random)));
        return page;
    }

    // Needs count ≥ 1, since the range ends at count − 1.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }

    // The last group is the number in 12 hex digits, so ids differ for different numbers; for
    // example, 255 ends in "0000000000ff".
    static std::string id_of(std::size_t number) {
        char id[40];
        std::snprintf(id, sizeof id, "%08zx-0000-4000-8000-%012zx", number * 2654435761u % 0xffffffffu, number);
        return id;
    }

private:
    static std::string capitalised(std::string text) {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }

    std::mt19937 m_random;
    std::discrete_distribution<std::size_t> m_word;
};

// The page as the editor stores it: one paragraph block per sentence group.
std::string content_of(const Page& page) {
    // The text is cut into paragraph blocks of at least 200 characters, each ending at the first
    // ". " found 200 characters or more past its start, with its period kept.
    nlohmann::json blocks = nlohmann::json::array();
    std::size_t start = 0;
    while (start < page.text.size()) {
        // For a 450-character text whose first ". " past position 200 is at 230, the first block
        // is [0, 231), and the next starts at 232, after the space.
        auto end = page.text.find(". ", start + 200);
        // With no further ". ", the block takes the rest of the text; start then becomes size + 1
        // and the loop ends.
        end = end == std::string::npos ? page.text.size() : end + 1;
        blocks.push_back({{"id", "b" + std::to_string(blocks.size())},
                          {"type", "paragraph"},
                          {"props", nlohmann::json::object()},
                          {"content",
                           {{{"type", "text"},
                             {"text", page.text.substr(start, end - start)},
                             {"styles", nlohmann::json::object()}}}},
                          {"children", nlohmann::json::array()}});
        start = end + 1;
    }
    return blocks.dump();
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "workspace_bench: %s\n", what.c_str());
    std::exit(1);
}

// SQLITE_DONE and SQLITE_ROW count as success, so the results of a step pass through; anything
// else ends the benchmark with sqlite's message.
void check_sqlite(int status, sqlite3* database, const char* what) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        die(std::string(what) + ": " + sqlite3_errmsg(database));
}

// Owns one prepared statement and finalizes it on destruction; copying is deleted so no statement
// is finalized twice.
struct Statement {
    Statement(sqlite3* database, const char* sql) : m_database(database) {
        check_sqlite(sqlite3_prepare_v2(database, sql, -1, &m_statement, nullptr), database, sql);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const std::string& text) {
        // With SQLITE_STATIC, sqlite does not copy the text, so the bound string must outlive the
        // step; every caller binds page fields that do.
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    int step() {
        const int status = sqlite3_step(m_statement);
        check_sqlite(status, m_database, "step");
        return status;
    }
    // Resetting lets the statement be stepped again; its bindings stay until they are bound anew.
    void reset() { sqlite3_reset(m_statement); }

    sqlite3* m_database;
    sqlite3_stmt* m_statement = nullptr;
};

// Opens the index inside the workspace; the caller must close the handle with sqlite3_close.
sqlite3* open_database(const std::filesystem::path& workspace) {
    sqlite3* database = nullptr;
    check_sqlite(sqlite3_open((workspace / ".lvindex.db").c_str(), &database), database, "open");
    return database;
}

// One row per distinct target other than the page itself, as a save records the page's links.
void insert_links(Statement& link, const Page& page) {
    std::set<std::string> seen;
    for (const auto& target : page.links) {
        // Self-links and repeated targets are skipped, so a page with links {A, A, self} yields
        // one row.
        if (target == page.id || !seen.insert(target).second)
            continue;
        // Reset before binding, because the previous step left the statement done.
        link.reset();
        link.bind(1, page.id);
        link.bind(2, target);
        link.step();
    }
}

// The page file as a save writes it: a temporary file beside it, written and flushed, renamed over it, and
// the folder flushed so that the new name holds.
void write_page_file(const std::filesystem::path& file, const std::string& content) {
    if (auto written = quorvel::write_file_atomically(file, content); !written)
        die("cannot write " + file.string() + ": " + written.error());
}

// What a save cannot do without: the page file's write, then the same statements as its index upkeep in one
// transaction, on a connection that stays open.
void floor_save(sqlite3* database, const std::filesystem::path& workspace, const Page& page,
                const std::string& content) {
    write_page_file(workspace / "pages" / (page.id + ".json"), content);
    // BEGIN IMMEDIATE takes the write lock at the start rather than at the first write.
    check_sqlite(sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), database, "begin");
    {
        // These statements live in an inner scope, so they are finalized before the COMMIT;
        // prepare time counts in the floor.
        Statement remove(database, "DELETE FROM pages_fts WHERE id = ?1");
        remove.bind(1, page.id);
        remove.step();
        Statement insert(database, "INSERT INTO pages_fts (id, title, body) VALUES (?1, ?2, ?3)");
        insert.bind(1, page.id);
        insert.bind(2, page.title);
        insert.bind(3, page.text);
        insert.step();
        // The page's old link rows are removed before the new ones go in, so a save replaces its
        // links instead of adding to them.
        Statement unlink(database, "DELETE FROM links WHERE src_id = ?1");
        unlink.bind(1, page.id);
        unlink.step();
        Statement link(database, "INSERT INTO links (src_id, dst_id) VALUES (?1, ?2)");
        insert_links(link, page);
    }
    check_sqlite(sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr), database, "commit");
}

// Writes the page files and fills the index in one transaction: generating is not what is measured.
std::vector<Page> generate(const std::filesystem::path& workspace, std::size_t count, Generator& generator) {
    std::filesystem::create_directories(workspace / "pages");
    // open_index must create the schema first: the inserts below expect pages_fts and links to
    // exist.
    if (!quorvel::open_index(workspace))
        die("cannot create the index");
    std::vector<Page> pages;
    pages.reserve(count);
    sqlite3* database = open_database(workspace);
    // All rows go in one transaction, so the setup does not pay a commit per page.
    check_sqlite(sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr), database, "begin");
    Statement insert(database, "INSERT INTO pages_fts (id, title, body) VALUES (?1, ?2, ?3)");
    Statement link(database, "INSERT INTO links (src_id, dst_id) VALUES (?1, ?2)");
    for (std::size_t number = 0; number < count; ++number) {
        auto page = generator.page(number, count);
        // Setup writes page files with a plain stream, not the atomic write that saves use.
        std::ofstream(workspace / "pages" / (page.id + ".json"), std::ios::binary) << content_of(page);
        insert.reset();
        insert.bind(1, page.id);
        insert.bind(2, page.title);
        insert.bind(3, page.text);
        insert.step();
        insert_links(link, page);
        pages.push_back(std::move(page));
    }
    check_sqlite(sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr), database, "commit");
    sqlite3_close(database);
    // The manifest lists the same ids and titles as the page files and index rows.
    const auto page = [&](std::size_t number) { return std::pair{pages[number].id, pages[number].title}; };
    if (!quorvel::save_manifest(workspace.string(), generated_manifest(pages.size(), page)))
        die("save_manifest failed");
    return pages;
}

// Runs grep the way a user would for pages holding every word of a query, without a shell:
// `grep -rliZ <first> <folder> | xargs -0r grep -liZ <second> | ...`, the last output discarded.
void grep_pages(const std::filesystem::path& folder, const std::string& query) {
    std::vector<std::string> query_words;
    for (std::size_t start = 0; start < query.size();) {
        // With no further space, find returns npos and min clamps it to the end; repeated spaces
        // yield empty pieces, which are skipped.
        const auto end = std::min(query.find(' ', start), query.size());
        if (end > start)
            query_words.push_back(query.substr(start, end - start));
        start = end + 1;
    }
    std::vector<pid_t> children;
    int input = -1;
    // Each query word runs as its own process, chained to the next by a pipe; an empty query
    // starts no process at all.
    for (std::size_t stage = 0; stage < query_words.size(); ++stage) {
        const bool last = stage + 1 == query_words.size();
        int channel[2] = {-1, -1};
        // The last stage needs no pipe, since its output goes to /dev/null.
        if (!last && ::pipe2(channel, O_CLOEXEC) != 0)
            die("cannot create a pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        if (last)
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
        // The first stage greps the folder recursively, case-insensitively, listing matching names
        // NUL-terminated; later stages read those names with xargs -0, and -r keeps grep from
        // running on empty input.
        std::vector<std::string> arguments =
            stage == 0 ? std::vector<std::string>{"grep", "-rliZ", query_words[stage], folder.string()}
                       : std::vector<std::string>{"xargs", "-0r", "grep", "-liZ", query_words[stage]};
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // posix_spawnp looks the program up on PATH.
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            die("cannot run " + arguments[0]);
        posix_spawn_file_actions_destroy(&actions);
        children.push_back(child);
        // The parent closes its copies of the pipe ends, so each stage sees end of input once the
        // one before it exits; O_CLOEXEC keeps the ends out of later children.
        if (input >= 0)
            ::close(input);
        if (!last) {
            ::close(channel[1]);
            input = channel[0];
        }
    }
    // Exit statuses are not checked; grep exits with 1 when no file matches, which is an ordinary
    // result here.
    for (const auto child : children) {
        int status = 0;
        waitpid(child, &status, 0);
    }
}

struct Timing {
    double median = 0;
    double p95 = 0;
};

// Takes nearest-rank quantiles: rank = ceil(q·n), clamped to [1, n]; at least one sample is
// needed.
Timing summary_of(std::vector<double> milliseconds) {
    std::ranges::sort(milliseconds);
    const auto at = [&](double quantile) {
        // For n = 21 the median rank is ceil(10.5) = 11, the 11th smallest; for n = 100 the p95
        // rank is 95.
        const auto rank = static_cast<std::size_t>(quantile * static_cast<double>(milliseconds.size()) + 0.999999);
        return milliseconds[std::clamp<std::size_t>(rank, 1, milliseconds.size()) - 1];
    };
    return {at(0.5), at(0.95)};
}

struct Compared {
    Timing ours;
    Timing floor;
};

// One sample of the command and one of its floor per round, the one going first swapping each round, so
// that a change in the machine's load, or a cache one of them warms, falls on both alike.
Compared time_interleaved(int samples, const std::function<void(int)>& ours, const std::function<void(int)>& floor) {
    std::vector<double> ours_ms;
    std::vector<double> floor_ms;
    const auto time = [](const std::function<void(int)>& run, int sample, std::vector<double>& into) {
        const auto start = Clock::now();
        run(sample);
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (int sample = 0; sample < samples; ++sample) {
        if (sample % 2 == 0) {
            time(ours, sample, ours_ms);
            time(floor, sample, floor_ms);
        } else {
            time(floor, sample, floor_ms);
            time(ours, sample, ours_ms);
        }
    }
    return {summary_of(std::move(ours_ms)), summary_of(std::move(floor_ms))};
}

// The ratio is always ours over the floor: below 1 the command is faster than its floor.
void print_row(std::size_t pages, const char* operation, const char* floor_name, Compared timings) {
    std::printf("%8zu  %-14s %10.3f %10.3f   %-22s %10.3f %10.3f   %.3g\n", pages, operation, timings.ours.median,
                timings.ours.p95, floor_name, timings.floor.median, timings.floor.p95,
                timings.ours.median / timings.floor.median);
}

void run_size(std::size_t count, const std::filesystem::path& root) {
    const auto workspace = root / ("ws-" + std::to_string(count));
    Generator generator(static_cast<unsigned>(count));
    const auto generated_at = Clock::now();
    auto pages = generate(workspace, count, generator);
    std::fprintf(stderr, "generated %zu pages in %.1f s\n", count,
                 std::chrono::duration<double>(Clock::now() - generated_at).count());
    const auto path = workspace.string();

    // Save: new text for existing pages, through the command and through the floor.
    const int saves = 100;
    std::vector<Page> edits;
    std::vector<std::string> contents;
    // Two hundred edits are drawn: the first 100 go to save_page, the last 100 to the floor, so no
    // edit is saved twice; each replaces an existing page's title, text and links.
    for (int edit = 0; edit < 2 * saves; ++edit) {
        edits.push_back(generator.page(generator.pick(count), count));
        contents.push_back(content_of(edits.back()));
    }
    // One connection serves both the save floor and the backlinks floor, and it is closed after
    // them.
    sqlite3* database = open_database(workspace);
    const auto save = time_interleaved(
        saves,
        [&](int sample) {
            const auto at = static_cast<std::size_t>(sample);
            const auto& page = edits[at];
            if (!quorvel::save_page(path, page.id, contents[at], page.title, page.text, page.links))
                die("save_page failed");
        },
        [&](int sample) {
            const auto at = static_cast<std::size_t>(saves + sample);
            floor_save(database, workspace, edits[at], contents[at]);
        });

    // Search: word prefixes of one or two words; grep gets every word of each query.
    std::vector<std::string> queries;
    for (int query = 0; query < 200; ++query) {
        auto first = generator.word();
        // A prefix keeps two thirds of the word, but at least 3 letters: "release" (7) becomes
        // "rele", and "the" stays "the".
        first = first.substr(0, std::max<std::size_t>(3, first.size() * 2 / 3));
        // Even queries have one word, odd ones a prefix followed by a second whole word.
        queries.push_back(query % 2 == 0 ? first : first + " " + generator.word());
    }
    const auto search = time_interleaved(
        static_cast<int>(queries.size()),
        [&](int sample) {
            if (!quorvel::search_pages(path, queries[static_cast<std::size_t>(sample)]))
                die("search_pages failed");
        },
        [&](int sample) { grep_pages(workspace / "pages", queries[static_cast<std::size_t>(sample)]); });

    // Backlinks: the hub pages and ordinary ones alike, the same target for the command and the floor.
    // The query scans the full-text table for the linking pages' titles, so large workspaces get fewer samples.
    const int backlink_samples = count > 20000 ? 20 : 200;
    std::vector<std::string> targets;
    for (int sample = 0; sample < backlink_samples; ++sample)
        targets.push_back(
            pages[sample % 2 == 0 ? generator.pick(std::min<std::size_t>(count, 100)) : generator.pick(count)].id);
    const auto backlinks = time_interleaved(
        backlink_samples,
        [&](int sample) {
            if (!quorvel::backlinks(path, targets[static_cast<std::size_t>(sample)]))
                die("backlinks failed");
        },
        [&](int sample) {
            // The statement is prepared inside each sample, so preparing it counts in the floor's
            // time.
            Statement query(database,
                            "SELECT DISTINCT l.src_id, f.title FROM links l JOIN pages_fts f ON f.id = l.src_id "
                            "WHERE l.dst_id = ?1 AND l.src_id != ?1 ORDER BY f.title");
            query.bind(1, targets[static_cast<std::size_t>(sample)]);
            // The rows are stepped through and discarded; an error ends the run through
            // check_sqlite.
            while (query.step() == SQLITE_ROW) {
            }
        });
    sqlite3_close(database);

    // Opening gets 10 samples above 20,000 pages, 30 otherwise.
    const auto open = time_interleaved(
        count > 20000 ? 10 : 30,
        [&](int) {
            if (!quorvel::open_workspace(path))
                die("open_workspace failed");
        },
        [&](int) {
            std::ifstream in(workspace / "manifest.json", std::ios::binary);
            // Parsing without exceptions returns a discarded value when the text is not valid
            // JSON.
            const auto parsed = nlohmann::json::parse(in, nullptr, false);
            if (parsed.is_discarded())
                die("manifest.json does not parse");
        });

    print_row(count, "save_page", "write + index stmts", save);
    print_row(count, "search_pages", "grep -rli, every word", search);
    print_row(count, "backlinks", "query on open conn.", backlinks);
    print_row(count, "open_workspace", "read + parse manifest", open);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int argument = 1; argument < argc; ++argument)
        sizes.push_back(static_cast<std::size_t>(std::stoul(argv[argument])));
    if (sizes.empty())
        sizes = {1000, 10000};

    auto pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the buffer then holds the name of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr)
        die("cannot create a temporary folder");
    const std::filesystem::path root = pattern;

    std::printf("%8s  %-14s %10s %10s   %-22s %10s %10s   %s\n", "pages", "operation", "median ms", "p95 ms", "floor",
                "median ms", "p95 ms", "ours/floor");
    // Each size gets its own "ws-<count>" workspace under one root, and the whole root is removed
    // at the end.
    for (const auto count : sizes)
        run_size(count, root);
    std::filesystem::remove_all(root);
    return 0;
}
