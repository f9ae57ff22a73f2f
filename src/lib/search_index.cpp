#include "lib/search_index.hpp"

#include "base/system.hpp"
#include "lib/search_terms.hpp"
#include "lib/workspace_paths.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <string_view>

namespace quorvel {

namespace {

constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(open_flags == 0x8046);

// How long a statement waits for another connection (a second process on the same folder) to finish.
constexpr int busy_timeout_milliseconds = 5000;

constexpr const char* schema_batch =
    "CREATE VIRTUAL TABLE IF NOT EXISTS pages_fts USING fts5(id UNINDEXED, title, body);"
    "CREATE TABLE IF NOT EXISTS links (src_id TEXT NOT NULL, dst_id TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_links_dst ON links(dst_id);"
    "CREATE INDEX IF NOT EXISTS idx_links_src ON links(src_id);";

constexpr std::string_view delete_row_sql = "DELETE FROM pages_fts WHERE id = ?1";
constexpr std::string_view insert_row_sql = "INSERT INTO pages_fts (id, title, body) VALUES (?1, ?2, ?3)";
constexpr std::string_view delete_outgoing_links_sql = "DELETE FROM links WHERE src_id = ?1";
constexpr std::string_view insert_link_sql = "INSERT INTO links (src_id, dst_id) VALUES (?1, ?2)";
constexpr std::string_view delete_all_links_sql = "DELETE FROM links WHERE src_id = ?1 OR dst_id = ?1";
constexpr std::string_view search_sql =
    "SELECT id, title, snippet(pages_fts, 2, '[', ']', '…', 12) FROM pages_fts WHERE pages_fts MATCH ?1 "
    "LIMIT 50";
constexpr std::string_view backlinks_sql =
    "SELECT DISTINCT l.src_id, f.title FROM links l JOIN pages_fts f ON f.id = l.src_id "
    "WHERE l.dst_id = ?1 AND l.src_id != ?1 ORDER BY f.title";

constexpr std::string_view index_side_suffixes[] = {"-journal", "-wal", "-shm"};
constexpr std::string_view damaged_infix = ".damaged-";

std::string message_of(sqlite3* database) { return sqlite3_errmsg(database); }

// One prepared statement, finalized when it goes out of scope. Bound texts must outlive the steps.
class Statement {
public:
    static Result<Statement> prepare(sqlite3* database, std::string_view sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return fail(message_of(database));
        }
        return Statement(database, statement);
    }

    Statement(Statement&& other) noexcept : m_database(other.m_database), m_statement(other.m_statement) {
        other.m_statement = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    Result<void> bind(int index, const std::string& text) {
        if (sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
            return fail(message_of(m_database));
        return {};
    }

    // Runs a statement that returns no rows.
    Result<void> run() {
        const int status = sqlite3_step(m_statement);
        if (status != SQLITE_DONE && status != SQLITE_ROW)
            return fail(message_of(m_database));
        return {};
    }

    // Runs the statement again with new bindings.
    void reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    // Collects every row as a hit from the first `columns` columns (id, title, snippet).
    Result<std::vector<SearchHit>> hits(int columns) {
        std::vector<SearchHit> found;
        for (;;) {
            const int status = sqlite3_step(m_statement);
            if (status == SQLITE_DONE)
                return found;
            if (status != SQLITE_ROW)
                return fail(message_of(m_database));
            SearchHit hit;
            hit.id = column_text(0);
            hit.title = column_text(1);
            if (columns > 2)
                hit.snippet = column_text(2);
            found.push_back(std::move(hit));
        }
    }

private:
    Statement(sqlite3* database, sqlite3_stmt* statement) : m_database(database), m_statement(statement) {}

    std::string column_text(int column) {
        const auto* text = sqlite3_column_text(m_statement, column);
        if (text == nullptr)
            return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }

    sqlite3* m_database;
    sqlite3_stmt* m_statement;
};

Result<void> run_with_id(sqlite3* database, std::string_view sql, const std::string& id) {
    auto statement = QUORVEL_TRY(Statement::prepare(database, sql));
    QUORVEL_TRY(statement.bind(1, id));
    return statement.run();
}

Result<void> execute(sqlite3* database, const char* sql) {
    if (sqlite3_exec(database, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(message_of(database));
    return {};
}

// The error being reported is the one that ended the transaction; should the rollback fail as well, closing
// the connection rolls back what is left.
void roll_back(sqlite3* database) { sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr); }

// Runs `change` in one write transaction: a failure anywhere leaves the index as it was.
template <typename Change>
Result<void> in_transaction(sqlite3* database, Change change) {
    QUORVEL_TRY(execute(database, "BEGIN IMMEDIATE"));
    if (auto changed = change(); !changed) {
        roll_back(database);
        return changed;
    }
    if (auto committed = execute(database, "COMMIT"); !committed) {
        roll_back(database);
        return committed;
    }
    return {};
}

// The database file lies in a folder that may come from anyone (a copied or downloaded workspace): its
// schema must not be able to run functions or virtual tables from triggers and views, or corrupt the file.
Result<void> harden(sqlite3* database) {
    int applied = 0;
    if (sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, 1, &applied) != SQLITE_OK ||
        sqlite3_db_config(database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &applied) != SQLITE_OK)
        return fail(message_of(database));
    sqlite3_busy_timeout(database, busy_timeout_milliseconds);
    return {};
}

Result<void> replace_page(sqlite3* database, const std::string& id, const std::string& title, const std::string& text,
                          const std::vector<std::string>& links) {
    QUORVEL_TRY(run_with_id(database, delete_row_sql, id));
    {
        auto insert = QUORVEL_TRY(Statement::prepare(database, insert_row_sql));
        QUORVEL_TRY(insert.bind(1, id));
        QUORVEL_TRY(insert.bind(2, title));
        QUORVEL_TRY(insert.bind(3, text));
        QUORVEL_TRY(insert.run());
    }
    QUORVEL_TRY(run_with_id(database, delete_outgoing_links_sql, id));
    auto insert_link = QUORVEL_TRY(Statement::prepare(database, insert_link_sql));
    std::set<std::string_view> inserted;
    for (const auto& link : links) {
        if (link == id || !inserted.insert(link).second)
            continue;
        insert_link.reset();
        QUORVEL_TRY(insert_link.bind(1, id));
        QUORVEL_TRY(insert_link.bind(2, link));
        QUORVEL_TRY(insert_link.run());
    }
    return {};
}

// Whether the failure that `database` reports means the file is no index SQLite can read.
bool reports_damage(sqlite3* database) {
    const int code = sqlite3_errcode(database);
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// The time as "20261216T203501Z" (UTC), for the name of a damaged index moved aside.
std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

bool is_taken(const std::filesystem::path& workspace, const std::string& name) {
    if (system::lstat(workspace / name))
        return true;
    for (const auto suffix : index_side_suffixes)
        if (system::lstat(workspace / (name + std::string(suffix))))
            return true;
    return false;
}

// Whether something other than a file stands at the index's path (a folder left by an old import, say),
// where SQLite can neither open nor create an index. A link that leads nowhere counts too: SQLite would
// follow it and create the index wherever it points, outside the workspace as readily as inside.
bool holds_no_file(const std::filesystem::path& path) {
    if (!system::lstat(path))
        return false;
    const auto status = system::stat(path);
    return !status || !S_ISREG(status->st_mode);
}

// Moves the damaged index aside, kept for whoever wants to look into it, under a name no file has yet.
// Its side files go first and keep their suffixes: a journal or log left beside the new index would be
// played back into it, and the moved index still has them beside it.
Result<void> move_damaged_index_aside(const std::filesystem::path& workspace) {
    const std::string stem = std::string(index_file_name) + std::string(damaged_infix) + utc_stamp();
    std::string aside = stem;
    for (unsigned n = 1; is_taken(workspace, aside); ++n)
        aside = stem + "-" + std::to_string(n);
    for (const auto suffix : index_side_suffixes) {
        const auto side = workspace / (std::string(index_file_name) + std::string(suffix));
        const auto moved = workspace / (aside + std::string(suffix));
        if (auto renamed = system::rename(side, moved); !renamed && renamed.error().code != ENOENT)
            return renamed;
    }
    return system::rename(workspace / index_file_name, workspace / aside);
}

} // namespace

bool is_index_name(std::string_view name) {
    if (!name.starts_with(index_file_name))
        return false;
    const std::string_view rest = name.substr(index_file_name.size());
    return rest.empty() || std::ranges::find(index_side_suffixes, rest) != std::end(index_side_suffixes);
}

bool is_damaged_index_name(std::string_view name) {
    return name.starts_with(index_file_name) && name.substr(index_file_name.size()).starts_with(damaged_infix);
}

void IndexConnection::Closer::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

Result<IndexConnection> open_index(const std::filesystem::path& workspace) {
    const auto path = workspace / index_file_name;
    QUORVEL_TRY(check_within_workspace(workspace, path));
    if (holds_no_file(path))
        QUORVEL_TRY(move_damaged_index_aside(workspace));
    auto file = path.string();
    // URI file names are enabled, so a relative name that happens to begin with "file:" must not be read
    // as a URI: it is anchored at the working folder instead.
    if (!file.starts_with('/'))
        file = "./" + file;
    // Sets `damaged` when the index could not be opened because SQLite cannot read it; the connection is
    // closed again on every failure.
    auto connect = [&](bool& damaged) -> Result<IndexConnection> {
        sqlite3* database = nullptr;
        const int status = sqlite3_open_v2(file.c_str(), &database, open_flags, nullptr);
        IndexConnection connection(database);
        if (status != SQLITE_OK) {
            if (database == nullptr)
                return fail(sqlite3_errstr(status));
            damaged = reports_damage(database);
            return fail(message_of(database));
        }
        QUORVEL_TRY(harden(database));
        if (auto applied = execute(database, schema_batch); !applied) {
            damaged = reports_damage(database);
            return fail(std::move(applied).error());
        }
        return connection;
    };
    bool damaged = false;
    auto opened = connect(damaged);
    if (opened || !damaged)
        return opened;
    QUORVEL_TRY(move_damaged_index_aside(workspace));
    return connect(damaged);
}

Result<void> IndexConnection::update_page(const std::string& id, const std::string& title, const std::string& text,
                                          const std::vector<std::string>& links) {
    sqlite3* database = m_database.get();
    return in_transaction(database, [&] { return replace_page(database, id, title, text, links); });
}

Result<void> IndexConnection::remove_page(const std::string& id) {
    sqlite3* database = m_database.get();
    return in_transaction(database, [&]() -> Result<void> {
        QUORVEL_TRY(run_with_id(database, delete_row_sql, id));
        return run_with_id(database, delete_all_links_sql, id);
    });
}

Result<std::vector<SearchHit>> IndexConnection::search(const std::string& match_expression) {
    auto statement = QUORVEL_TRY(Statement::prepare(m_database.get(), search_sql));
    QUORVEL_TRY(statement.bind(1, match_expression));
    return statement.hits(3);
}

Result<std::vector<SearchHit>> IndexConnection::linking_pages(const std::string& id) {
    auto statement = QUORVEL_TRY(Statement::prepare(m_database.get(), backlinks_sql));
    QUORVEL_TRY(statement.bind(1, id));
    return statement.hits(2);
}

Result<std::vector<SearchHit>> search_pages(const std::string& path, const std::string& query) {
    QUORVEL_TRY(check_path_text(path));
    const auto prefix_terms = collect_prefix_terms(query);
    if (prefix_terms.empty())
        return std::vector<SearchHit>{};
    auto index = QUORVEL_TRY(open_index(path));
    return index.search(match_expression(prefix_terms));
}

Result<std::vector<SearchHit>> backlinks(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_path_text(path));
    auto index = QUORVEL_TRY(open_index(path));
    return index.linking_pages(id);
}

} // namespace quorvel
