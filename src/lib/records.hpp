// The six workspace records and their JSON readers and writers.
//
// Two readers: the text reader (JSON text, used for "manifest.json": duplicate keys, positions and a
// nesting limit of 127) and the value reader (an already parsed payload value). Two writers: compact
// (command replies) and indented with two spaces (the manifest file). Records are accepted in object
// form (members by key) and array form (fields by position, in declaration order).
#pragma once

#include "base/result.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct PageNode {
    std::string id;
    std::string title;
    std::string kind = "page";
    std::optional<std::string> icon;
    std::optional<std::string> cover;
    std::vector<std::string> tags;
    std::vector<PageNode> children;

    bool operator==(const PageNode&) const = default;
};

struct TrashEntry {
    PageNode node;
    std::optional<std::string> parent_id;
    std::uint64_t index = 0;
    std::uint64_t deleted_at = 0;

    bool operator==(const TrashEntry&) const = default;
};

struct Manifest {
    std::uint32_t version = 1;
    std::vector<PageNode> pages;
    std::vector<TrashEntry> trash;
    std::optional<std::string> min_app_version;

    bool operator==(const Manifest&) const = default;
};

struct ExportFile {
    std::string rel_path;
    std::string content;

    bool operator==(const ExportFile&) const = default;
};

// One page's index inputs, as the web UI computed them from the page file, for a rebuild of the index.
struct IndexedPage {
    std::string id;
    std::string title;
    std::string text;
    std::vector<std::string> links;

    bool operator==(const IndexedPage&) const = default;
};

// What the web UI is told of a workspace's index: whether it holds every page file, the name an index
// that could not be used was moved aside under (once), why the workspace can only be read (the system's
// message), and why there is no index to use otherwise.
struct IndexState {
    bool built = false;
    std::optional<std::string> set_aside;
    std::optional<std::string> read_only;
    std::optional<std::string> unavailable;

    bool operator==(const IndexState&) const = default;
};

struct SearchHit {
    std::string id;
    std::string title;
    std::string snippet;

    bool operator==(const SearchHit&) const = default;
};

struct MdTreeEntry {
    std::string name;
    bool is_dir = false;
    std::string kind;
    std::string content;
    std::vector<MdTreeEntry> children;

    bool operator==(const MdTreeEntry&) const = default;
};

std::string default_page_kind();

// The fields of a PageNode object, in declaration order.
enum class PageNodeField { Id, Title, Kind, Icon, Cover, Tags, Children };

// Matches a PageNode key exactly (letter case counts); any other key has no field and is skipped.
std::optional<PageNodeField> page_node_field_from_key(std::string_view key);

// The texts of a faulty member, which every reader of JSON objects shares.
std::string duplicate_field_text(std::string_view key);
std::string missing_field_text(std::string_view key);
std::string invalid_type_text(std::string_view found, std::string_view wanted);

// The value conversions that record fields and command arguments share: a JSON string, and a JSON array
// of strings, failing with "invalid type: <found>, expected a string" (or "a sequence"), the found value
// worded as "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"text\"",
// "sequence" or "map".
Result<std::string> text_from_value(const nlohmann::json& value);
Result<std::vector<std::string>> texts_from_value(const nlohmann::json& value);

// Appends `text` as a JSON string: quotation mark and backslash escaped, b t n f r for their control
// characters, \u00xx for the other characters below U+0020, everything else (solidus and non-ASCII
// included) unchanged.
void write_json_string(std::string& out, std::string_view text);

// Text readers: errors end with " at line L column C" (see json_text_reader.hpp for how positions count).
// The whole text is checked (syntax, nesting, trailing characters) before the record is read from it, so
// a syntax error anywhere is reported before a faulty member; faulty members are reported in text order.
Result<PageNode> page_node_from_json(std::string_view text);
Result<TrashEntry> trash_entry_from_json(std::string_view text);
Result<Manifest> manifest_from_json(std::string_view text);
Result<std::vector<PageNode>> page_nodes_from_json(std::string_view text);
Result<std::vector<TrashEntry>> trash_entries_from_json(std::string_view text);

// Value readers: `*_from_value` takes either form, chosen by the value found (an object or an array);
// `*_from_value_seq` takes the array form only. The list readers stop at the first element that fails.
Result<PageNode> page_node_from_value(const nlohmann::json& value);
Result<PageNode> page_node_from_value_seq(const nlohmann::json& array);
Result<TrashEntry> trash_entry_from_value(const nlohmann::json& value);
Result<TrashEntry> trash_entry_from_value_seq(const nlohmann::json& array);
Result<Manifest> manifest_from_value(const nlohmann::json& value);
Result<Manifest> manifest_from_value_seq(const nlohmann::json& array);
Result<ExportFile> export_file_from_value(const nlohmann::json& value);
Result<ExportFile> export_file_from_value_seq(const nlohmann::json& array);
Result<std::vector<PageNode>> page_nodes_from_value(const nlohmann::json& value);
Result<std::vector<TrashEntry>> trash_entries_from_value(const nlohmann::json& value);
Result<std::vector<ExportFile>> export_files_from_value(const nlohmann::json& value);
Result<std::vector<IndexedPage>> indexed_pages_from_value(const nlohmann::json& value);

// Compact writers append to `out`; the manifest writers return the whole text. The indented writers
// open the record where `out` ends and indent its members one level (two spaces) deeper than `level`,
// the nesting level of the line that opens it; the closing bracket stands at `level`.
void write_page_node(std::string& out, const PageNode& node);
void write_page_node_pretty(std::string& out, const PageNode& node, int level);
void write_trash_entry(std::string& out, const TrashEntry& entry);
void write_trash_entry_pretty(std::string& out, const TrashEntry& entry, int level);
std::string manifest_to_json(const Manifest& manifest);
std::string manifest_to_pretty_json(const Manifest& manifest);
void write_search_hit(std::string& out, const SearchHit& hit);
void write_index_state(std::string& out, const IndexState& state);
void write_md_tree_entry(std::string& out, const MdTreeEntry& entry);

} // namespace quorvel
