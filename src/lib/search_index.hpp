// The workspace's full-text index ".lvindex.db": one FTS5 row per saved page (id, title, body) and a table
// of the links between pages, kept up to date by page saves and deletions and read by search and
// backlinks. Every command opens its own connection and closes it before it replies.
#pragma once

#include "base/result.hpp"
#include "lib/records.hpp"

#include <filesystem>
#include <memory>
#include <set>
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

    // Replaces every row and link by those of `pages` and marks the index as built, in one transaction. The
    // rows and links of the `kept` pages stay as they are, whatever `pages` holds of them.
    Result<void> replace_all(const std::vector<IndexedPage>& pages, const std::set<std::string>& kept);

    // Whether the index holds every page file (its last rebuild finished); a new index does not.
    Result<bool> built();

    // At most 50 pages matching an FTS5 match expression, in the order SQLite returns them, each with a
    // snippet of its body.
    Result<std::vector<SearchHit>> search(const std::string& match_expression);

    // The indexed pages that link to `id`, ordered by title in byte order, with empty snippets.
    Result<std::vector<SearchHit>> linking_pages(const std::string& id);

    // Whether a call failed because SQLite found the file damaged where it read it.
    bool damaged() const { return m_damaged; }

    void close();

private:
    friend Result<IndexConnection> open_index(const std::filesystem::path& workspace);

    struct Closer {
        void operator()(sqlite3* database) const;
    };

    explicit IndexConnection(sqlite3* database) : m_database(database) {}

    template <typename Change>
    Result<void> change(Change body);
    template <typename Value>
    Result<Value> watch(Result<Value> result);

    std::unique_ptr<sqlite3, Closer> m_database;
    bool m_damaged = false;
};

// Opens (creating when missing) the workspace's index and applies the schema; SQLite's message on failure.
// The connection runs in SQLite's defensive mode with an untrusted schema, and waits a while for a lock
// held by another connection before it reports the database as busy. An index that cannot be used as it
// is (one SQLite finds damaged, one of another shape, anything but a plain file of its own at the index's
// path or its side files' paths: a folder, a pipe, a link of either kind) is a cache that can no longer be
// trusted: it is moved aside as it is (a link never followed) with its side files, kept as
// ".lvindex.db.damaged-<UTC time>", and a new, empty one takes its place.
Result<IndexConnection> open_index(const std::filesystem::path& workspace);

// A page save's and a deletion's share of the index. Damage found only while they run moves the index
// aside too, and they run again on the new one.
Result<void> index_page(const std::filesystem::path& workspace, const std::string& id, const std::string& title,
                        const std::string& text, const std::vector<std::string>& links);
Result<void> unindex_page(const std::filesystem::path& workspace, const std::string& id);

// Notes that a save or deletion could not reach the index, which then no longer holds every page file.
void note_index_missed(const std::filesystem::path& workspace);

// The command `rebuild_index`: the index inputs of every page file, computed by the web UI, replace the
// index's whole content at once; the index then counts as built. A page saved or deleted since `index_state`
// last said the index is not built keeps what that save or deletion left: the web UI may have read its
// file before.
Result<void> rebuild_index(const std::string& path, const std::vector<IndexedPage>& pages);

// The command `index_state`: whether the index holds every page file, what was moved aside since the last
// call, or why there is no index to use.
Result<IndexState> index_state(const std::string& path);

// The command `search_pages`: a query without terms answers an empty list without opening the index.
Result<std::vector<SearchHit>> search_pages(const std::string& path, const std::string& query);

// The command `backlinks`: the id is only bound as a parameter, never checked.
Result<std::vector<SearchHit>> backlinks(const std::string& path, const std::string& id);

} // namespace quorvel
