#include "lib/search_index.hpp"

#include "base/system.hpp"
#include "lib/search_terms.hpp"
#include "lib/workspace_paths.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unistd.h>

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

// The index's user version once it holds every page file, as the web UI computed their index inputs; a
// new index (and one of earlier builds, which left table cells out) is 0 until the web UI has rebuilt it.
constexpr std::int64_t built_version = 1;
constexpr const char* built_marker_sql = "PRAGMA user_version = 1";

constexpr std::string_view foreign_shape_text = "the index has another program's shape";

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

    // The first column of the first row, as an integer.
    Result<std::int64_t> integer() {
        if (sqlite3_step(m_statement) != SQLITE_ROW)
            return fail(message_of(m_database));
        return sqlite3_column_int64(m_statement, 0);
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

// Whether the failure that `database` reports means the file is no index SQLite can read: not a database,
// damaged pages (FTS5 reports damaged shadow tables as a failed constructor of its virtual table).
bool reports_damage(sqlite3* database) {
    const int code = sqlite3_errcode(database) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ||
           std::string_view(sqlite3_errmsg(database)).starts_with("vtable constructor failed");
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

// Whether something other than a plain file of its own stands at `path`: a folder (left by an old import,
// say), a pipe, or a link of either kind. SQLite follows a symbolic link and writes wherever it leads (a
// page file of the workspace as readily as a file outside it), and writing to a file that has a second
// name writes to that other name too.
bool holds_other_than_plain_file(const std::filesystem::path& path) {
    const auto status = system::lstat(path);
    return status && (!S_ISREG(status->st_mode) || status->st_nlink > 1);
}

bool needs_moving_aside(const std::filesystem::path& workspace) {
    if (holds_other_than_plain_file(workspace / index_file_name))
        return true;
    for (const auto suffix : index_side_suffixes)
        if (holds_other_than_plain_file(workspace / (std::string(index_file_name) + std::string(suffix))))
            return true;
    return false;
}

// What happened to the indexes in this run, by workspace folder, until the web UI asks for it: the name
// the last index moved aside was given, and whether a save or deletion could not reach the index.
struct IndexNote {
    std::optional<std::string> set_aside;
    bool missed = false;
};

std::mutex notes_lock;
std::map<std::string, IndexNote>& index_notes() {
    static auto* notes = new std::map<std::string, IndexNote>;
    return *notes;
}

// The pages saved or deleted since the web UI was told that a workspace's index is not built: it reads the
// page files for the rebuild meanwhile, and what it read of these pages may be older than what their saves
// put in the index.
std::map<std::string, std::set<std::string>>& pages_changed_during_rebuild() {
    static auto* changed = new std::map<std::string, std::set<std::string>>;
    return *changed;
}

void note_page_changed(const std::filesystem::path& workspace, const std::string& id) {
    const std::lock_guard lock(notes_lock);
    if (auto found = pages_changed_during_rebuild().find(workspace.string());
        found != pages_changed_during_rebuild().end())
        found->second.insert(id);
}

// Moves the damaged index aside, kept for whoever wants to look into it, under a name no file has yet.
// Its side files go first and keep their suffixes: a journal or log left beside the new index would be
// played back into it, and the moved index still has them beside it. Renaming moves a link itself, never
// what it leads to.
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
    // Only a side file may have stood in the way, with no index beside it.
    if (auto renamed = system::rename(workspace / index_file_name, workspace / aside);
        !renamed && renamed.error().code != ENOENT)
        return renamed;
    const std::lock_guard lock(notes_lock);
    index_notes()[workspace.string()].set_aside = aside;
    return {};
}

// The objects of an index this program made, as SQLite keeps their statements. An index of another
// shape (another program's, an older layout) answers its own columns to the statements here, or none.
constexpr std::string_view schema_check_sql =
    "SELECT count(*) FROM sqlite_schema WHERE "
    "(name = 'pages_fts' AND sql = 'CREATE VIRTUAL TABLE pages_fts USING fts5(id UNINDEXED, title, body)') OR "
    "(name = 'links' AND sql = 'CREATE TABLE links (src_id TEXT NOT NULL, dst_id TEXT NOT NULL)') OR "
    "(name = 'idx_links_dst' AND sql = 'CREATE INDEX idx_links_dst ON links(dst_id)') OR "
    "(name = 'idx_links_src' AND sql = 'CREATE INDEX idx_links_src ON links(src_id)')";

Result<bool> has_own_shape(sqlite3* database) {
    auto statement = QUORVEL_TRY(Statement::prepare(database, schema_check_sql));
    return QUORVEL_TRY(statement.integer()) == 4;
}

// Why a connection could not be made: the index's own damage or shape, which moving it aside cures, or
// anything else (a read-only folder, a full disk, a lock held too long), which it does not.
enum class Cure { MoveAside, None };

struct OpenFailure {
    std::string message;
    Cure cure = Cure::None;
};

std::expected<sqlite3*, OpenFailure> connect(const std::string& file) {
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(file.c_str(), &database, open_flags, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> guard(database, &sqlite3_close_v2);
    if (status != SQLITE_OK) {
        if (database == nullptr)
            return std::unexpected(OpenFailure{sqlite3_errstr(status)});
        return std::unexpected(
            OpenFailure{message_of(database), reports_damage(database) ? Cure::MoveAside : Cure::None});
    }
    if (auto hardened = harden(database); !hardened)
        return std::unexpected(OpenFailure{std::move(hardened).error()});
    if (auto applied = execute(database, schema_batch); !applied) {
        // The batch only creates what is missing: besides damage, a failure here (an object of the same
        // name and another kind, a table without the indexed columns) means an index of another shape.
        const int code = sqlite3_errcode(database) & 0xff;
        const bool foreign = code == SQLITE_ERROR || reports_damage(database);
        return std::unexpected(OpenFailure{std::move(applied).error(), foreign ? Cure::MoveAside : Cure::None});
    }
    auto own = has_own_shape(database);
    if (!own)
        return std::unexpected(
            OpenFailure{std::move(own).error(), reports_damage(database) ? Cure::MoveAside : Cure::None});
    if (!*own)
        return std::unexpected(OpenFailure{std::string(foreign_shape_text), Cure::MoveAside});
    return guard.release();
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
    if (needs_moving_aside(workspace))
        QUORVEL_TRY(move_damaged_index_aside(workspace));
    auto file = (workspace / index_file_name).string();
    // URI file names are enabled, so a relative name that happens to begin with "file:" must not be read
    // as a URI: it is anchored at the working folder instead.
    if (!file.starts_with('/'))
        file = "./" + file;
    auto connected = connect(file);
    if (!connected && connected.error().cure == Cure::MoveAside) {
        QUORVEL_TRY(move_damaged_index_aside(workspace));
        connected = connect(file);
    }
    if (!connected)
        return fail(std::move(connected.error().message));
    return IndexConnection(*connected);
}

template <typename Change>
Result<void> IndexConnection::change(Change body) {
    sqlite3* database = m_database.get();
    QUORVEL_TRY(watch(execute(database, "BEGIN IMMEDIATE")));
    if (auto changed = watch(body(database)); !changed) {
        roll_back(database);
        return changed;
    }
    if (auto committed = watch(execute(database, "COMMIT")); !committed) {
        roll_back(database);
        return committed;
    }
    return {};
}

template <typename Value>
Result<Value> IndexConnection::watch(Result<Value> result) {
    if (!result && reports_damage(m_database.get()))
        m_damaged = true;
    return result;
}

Result<void> IndexConnection::update_page(const std::string& id, const std::string& title, const std::string& text,
                                          const std::vector<std::string>& links) {
    return change([&](sqlite3* database) { return replace_page(database, id, title, text, links); });
}

Result<void> IndexConnection::remove_page(const std::string& id) {
    return change([&](sqlite3* database) -> Result<void> {
        QUORVEL_TRY(run_with_id(database, delete_row_sql, id));
        return run_with_id(database, delete_all_links_sql, id);
    });
}

Result<void> IndexConnection::replace_all(const std::vector<IndexedPage>& pages, const std::set<std::string>& kept) {
    return change([&](sqlite3* database) -> Result<void> {
        QUORVEL_TRY(execute(database, "CREATE TEMP TABLE IF NOT EXISTS kept_pages (id TEXT PRIMARY KEY);"
                                      "DELETE FROM kept_pages;"));
        for (const auto& id : kept)
            QUORVEL_TRY(run_with_id(database, "INSERT INTO kept_pages (id) VALUES (?1)", id));
        QUORVEL_TRY(execute(database, "DELETE FROM pages_fts WHERE id NOT IN (SELECT id FROM kept_pages);"
                                      "DELETE FROM links WHERE src_id NOT IN (SELECT id FROM kept_pages);"));
        for (const auto& page : pages)
            if (!kept.contains(page.id))
                QUORVEL_TRY(replace_page(database, page.id, page.title, page.text, page.links));
        return execute(database, built_marker_sql);
    });
}

Result<bool> IndexConnection::built() {
    auto statement = QUORVEL_TRY(watch(Statement::prepare(m_database.get(), "PRAGMA user_version")));
    return QUORVEL_TRY(watch(statement.integer())) == built_version;
}

Result<std::vector<SearchHit>> IndexConnection::search(const std::string& match_expression) {
    auto statement = QUORVEL_TRY(watch(Statement::prepare(m_database.get(), search_sql)));
    QUORVEL_TRY(statement.bind(1, match_expression));
    return watch(statement.hits(3));
}

Result<std::vector<SearchHit>> IndexConnection::linking_pages(const std::string& id) {
    auto statement = QUORVEL_TRY(watch(Statement::prepare(m_database.get(), backlinks_sql)));
    QUORVEL_TRY(statement.bind(1, id));
    return watch(statement.hits(2));
}

namespace {

template <typename Use>
auto with_index(const std::filesystem::path& workspace, Use use) -> decltype(use(std::declval<IndexConnection&>())) {
    auto index = QUORVEL_TRY(open_index(workspace));
    auto used = use(index);
    if (used || !index.damaged())
        return used;
    // Damage deeper in the file than opening reads: the index is moved aside like one found damaged at
    // once, and the command runs again on a new one.
    index.close();
    QUORVEL_TRY(move_damaged_index_aside(workspace));
    auto fresh = QUORVEL_TRY(open_index(workspace));
    return use(fresh);
}

} // namespace

void IndexConnection::close() { m_database.reset(); }

Result<void> index_page(const std::filesystem::path& workspace, const std::string& id, const std::string& title,
                        const std::string& text, const std::vector<std::string>& links) {
    note_page_changed(workspace, id);
    return with_index(workspace, [&](IndexConnection& index) { return index.update_page(id, title, text, links); });
}

Result<void> unindex_page(const std::filesystem::path& workspace, const std::string& id) {
    note_page_changed(workspace, id);
    return with_index(workspace, [&](IndexConnection& index) { return index.remove_page(id); });
}

void note_index_missed(const std::filesystem::path& workspace) {
    const std::lock_guard lock(notes_lock);
    index_notes()[workspace.string()].missed = true;
}

Result<void> rebuild_index(const std::string& path, const std::vector<IndexedPage>& pages) {
    QUORVEL_TRY(check_path_text(path));
    std::set<std::string> kept;
    {
        const std::lock_guard lock(notes_lock);
        if (auto found = pages_changed_during_rebuild().extract(path))
            kept = std::move(found.mapped());
    }
    return with_index(path, [&](IndexConnection& index) { return index.replace_all(pages, kept); });
}

Result<IndexState> index_state(const std::string& path) {
    QUORVEL_TRY(check_path_text(path));
    IndexState state;
    IndexNote note;
    {
        const std::lock_guard lock(notes_lock);
        if (auto found = index_notes().extract(path))
            note = std::move(found.mapped());
    }
    state.set_aside = std::move(note.set_aside);
    if (system::lstat(path))
        if (auto writable = system::access(path, W_OK); !writable) {
            state.read_only = std::move(writable).error();
            return state;
        }
    auto built = with_index(path, [](IndexConnection& index) { return index.built(); });
    if (!built) {
        state.unavailable = std::move(built).error();
        return state;
    }
    state.built = *built && !note.missed;
    if (!state.built) {
        const std::lock_guard lock(notes_lock);
        pages_changed_during_rebuild()[path].clear();
    }
    return state;
}

Result<std::vector<SearchHit>> search_pages(const std::string& path, const std::string& query) {
    QUORVEL_TRY(check_path_text(path));
    const auto prefix_terms = collect_prefix_terms(query);
    if (prefix_terms.empty())
        return std::vector<SearchHit>{};
    const auto expression = match_expression(prefix_terms);
    return with_index(path, [&](IndexConnection& index) { return index.search(expression); });
}

Result<std::vector<SearchHit>> backlinks(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_path_text(path));
    return with_index(path, [&](IndexConnection& index) { return index.linking_pages(id); });
}

} // namespace quorvel
