// The machinery of the command table: one row per command holds its name, whether it runs at once on the
// event-loop thread or as a task, its argument keys with their types in decoding order, and its body.
//
//   command<&save_page>("save_page", Runs::Sync, text_key("path"), text_key("id"), ..., text_list_key("links"))
//
// A row decodes its keys one at a time in the order given and stops at the first that fails, answering
// "invalid args `<key>` for command `<name>`: <detail>" without running the body. The body receives the
// decoded values in that order and returns Result<T>; the reply is null for Result<void>, raw bytes for
// Result<Bytes>, and otherwise the JSON text `write_reply_json(out, value)` appends. Overloads for texts,
// the workspace records, lists and optionals are below; a record type of another module gets its reply
// form by declaring `void write_reply_json(std::string&, const Record&)` in namespace quorvel, which the
// row finds by argument-dependent lookup.
#pragma once

#include "base/result.hpp"
#include "lib/invocation.hpp"
#include "lib/records.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvel {

enum class Runs { Sync, Task };

struct CommandRow;

// Decodes the row's arguments from the payload, runs the body and returns the answer.
using CommandCall = Reply (*)(const CommandRow& row, const Payload& payload);

inline constexpr std::size_t max_command_keys = 6;

struct CommandRow {
    std::string_view name;
    Runs runs = Runs::Sync;
    std::array<std::string_view, max_command_keys> keys{};
    std::size_t key_count = 0;
    CommandCall call = nullptr;
};

// "Command <name> not found": the host's answer when no row has the name.
std::string command_not_found_text(std::string_view name);

// A failure whose body is `text` as a JSON string.
Reply failure_reply(std::string_view text);

// A success whose body is the JSON text `json`.
Reply json_reply(std::string json);

// Finds the row by exact name (the byte length first, then the bytes; nothing is allocated). Returns
// false for an unknown name and drops the invocation unanswered. A sync row answers before returning;
// a task row hands the invocation to run_task and answers from the worker when its body ends, so the
// table must outlive its tasks (a table with static storage does).
bool dispatch(std::span<const CommandRow> table, Invocation invocation);

// Argument types: each names the decoded value and reads it from the member's JSON value.
struct TextArgument {
    using Value = std::string;
    static Result<Value> decode(const nlohmann::json& value) { return text_from_value(value); }
};
struct TextListArgument {
    using Value = std::vector<std::string>;
    static Result<Value> decode(const nlohmann::json& value) { return texts_from_value(value); }
};
struct ManifestArgument {
    using Value = Manifest;
    static Result<Value> decode(const nlohmann::json& value) { return manifest_from_value(value); }
};
struct ExportFilesArgument {
    using Value = std::vector<ExportFile>;
    static Result<Value> decode(const nlohmann::json& value) { return export_files_from_value(value); }
};

struct IndexedPagesArgument {
    using Value = std::vector<IndexedPage>;
    static Result<Value> decode(const nlohmann::json& value) { return indexed_pages_from_value(value); }
};

template <typename Type>
struct Key {
    std::string_view name;
};

constexpr Key<TextArgument> text_key(std::string_view name) { return {name}; }
constexpr Key<TextListArgument> text_list_key(std::string_view name) { return {name}; }
constexpr Key<ManifestArgument> manifest_key(std::string_view name) { return {name}; }
constexpr Key<ExportFilesArgument> export_files_key(std::string_view name) { return {name}; }
constexpr Key<IndexedPagesArgument> indexed_pages_key(std::string_view name) { return {name}; }

// Reply forms.
inline void write_reply_json(std::string& out, const std::string& text) { write_json_string(out, text); }
inline void write_reply_json(std::string& out, const Manifest& manifest) { out += manifest_to_json(manifest); }
inline void write_reply_json(std::string& out, const SearchHit& hit) { write_search_hit(out, hit); }
inline void write_reply_json(std::string& out, const IndexState& state) { write_index_state(out, state); }
inline void write_reply_json(std::string& out, const MdTreeEntry& entry) { write_md_tree_entry(out, entry); }

template <typename T>
void write_reply_json(std::string& out, const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        write_reply_json(out, items[i]);
    }
    out += ']';
}

template <typename T>
void write_reply_json(std::string& out, const std::optional<T>& value) {
    if (value)
        write_reply_json(out, *value);
    else
        out += "null";
}

namespace command_detail {

// The decoding failure texts of the command-argument layer.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);
std::string missing_key(std::string_view key, std::string_view command);
std::string bytes_payload(std::string_view key, std::string_view command);

// The member named `key`, or the failure text when the payload has none (raw bytes, not an object, or
// no such member).
Result<const nlohmann::json*> member(const Payload& payload, std::string_view key, std::string_view command);

template <typename Type>
bool decode_argument(const CommandRow& row, std::size_t index, const Payload& payload,
                     std::optional<typename Type::Value>& slot, std::string& error) {
    const std::string_view key = row.keys[index];
    const Result<const nlohmann::json*> value = member(payload, key, row.name);
    if (!value) {
        error = value.error();
        return false;
    }
    Result<typename Type::Value> decoded = Type::decode(**value);
    if (!decoded) {
        error = invalid_args(key, row.name, decoded.error());
        return false;
    }
    slot = std::move(*decoded);
    return true;
}

inline Reply encode(Result<void>&& result) { return result ? json_reply("null") : failure_reply(result.error()); }

inline Reply encode(Result<Bytes>&& result) {
    if (!result)
        return failure_reply(result.error());
    return Reply{Reply::Status::Success, std::move(*result)};
}

template <typename T>
Reply encode(Result<T>&& result) {
    if (!result)
        return failure_reply(result.error());
    std::string out;
    write_reply_json(out, *result);
    return json_reply(std::move(out));
}

template <auto Body, typename... Types, std::size_t... Index>
Reply call(const CommandRow& row, const Payload& payload, std::index_sequence<Index...>) {
    std::tuple<std::optional<typename Types::Value>...> arguments;
    std::string error;
    // The fold stops at the first key that fails, so the keys after it are not looked at.
    const bool decoded = (decode_argument<Types>(row, Index, payload, std::get<Index>(arguments), error) && ...);
    if (!decoded)
        return failure_reply(error);
    return encode(Body(*std::get<Index>(arguments)...));
}

template <auto Body, typename... Types>
Reply call_row(const CommandRow& row, const Payload& payload) {
    return call<Body, Types...>(row, payload, std::index_sequence_for<Types...>{});
}

} // namespace command_detail

template <auto Body, typename... Types>
constexpr CommandRow command(std::string_view name, Runs runs, Key<Types>... keys) {
    static_assert(sizeof...(Types) <= max_command_keys);
    return CommandRow{name, runs, {keys.name...}, sizeof...(Types), &command_detail::call_row<Body, Types...>};
}

} // namespace quorvel
