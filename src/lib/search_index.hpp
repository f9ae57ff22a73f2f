// The workspace's full-text index ".lvindex.db": one FTS5 row per saved page (id, title, body) and a table
// of the links between pages, kept up to date by page saves and deletions and read by search and
// backlinks. Every command opens its own connection and closes it before it replies.
#pragma once

#include "base/result.hpp"
#include "lib/records.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace quorvel {

// The index's file name at the top of a workspace folder.
inline constexpr std::string_view index_file_name = ".lvindex.db";

// Whether a name at the top of a workspace folder is the index's or one of the files SQLite keeps beside
// it while it writes (its journal, write-ahead log and shared-memory file).
bool is_index_name(std::string_view name);

// Whether a name at the top of a workspace folder is that of a damaged index moved aside, or of a side
// file moved with it.
bool is_damaged_index_name(std::string_view name);

class IndexConnection {
public:
    // Replaces the page's row and its outgoing links (without self-links and repeated links) in one
    // transaction: a failure leaves the previous row and links as they were.
    Result<void> update_page(const std::string& id, const std::string& title, const std::string& text,
                             const std::vector<std::string>& links);

    // Removes the page's row and every link from it or to it, in one transaction.
    Result<void> remove_page(const std::string& id);

    // At most 50 pages matching an FTS5 match expression, in the order SQLite returns them, each with a
    // snippet of its body.
    Result<std::vector<SearchHit>> search(const std::string& match_expression);

    // The indexed pages that link to `id`, ordered by title in byte order, with empty snippets.
    Result<std::vector<SearchHit>> linking_pages(const std::string& id);

private:
    friend Result<IndexConnection> open_index(const std::filesystem::path& workspace);

    struct Closer {
        void operator()(sqlite3* database) const;
    };

    explicit IndexConnection(sqlite3* database) : m_database(database) {}

    std::unique_ptr<sqlite3, Closer> m_database;
};

// Opens (creating when missing) the workspace's index and applies the schema; SQLite's message on failure.
// The connection runs in SQLite's defensive mode with an untrusted schema, and waits a while for a lock
// held by another connection before it reports the database as busy. An index that SQLite finds damaged,
// or anything but a file at the index's path (a folder, or a link that leads to no file), is a cache that
// can no longer be read: it is moved aside as it is (a link never followed) with its side files, kept as
// ".lvindex.db.damaged-<UTC time>", and a new, empty one takes its place. An index reached through a link
// that leads out of the workspace is refused, like every file read from there.
Result<IndexConnection> open_index(const std::filesystem::path& workspace);

// The command `search_pages`: a query without terms answers an empty list without opening the index.
Result<std::vector<SearchHit>> search_pages(const std::string& path, const std::string& query);

// The command `backlinks`: the id is only bound as a parameter, never checked.
Result<std::vector<SearchHit>> backlinks(const std::string& path, const std::string& id);

} // namespace quorvel
