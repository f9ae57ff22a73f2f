/*
 * Runs a command row: dispatch finds it by name, then answers on the calling thread or hands the
 * invocation to a task. answer turns an allocation failure in the row's decoding or body into an
 * ENOMEM failure reply. The helpers in command_detail build the argument-error texts and find a
 * payload member for the row templates in the header.
 */
#include "lib/command_table.hpp"

#include "base/system_error.hpp"
#include "base/text.hpp"
#include "lib/task_runtime.hpp"

#include <cerrno>
#include <new>

namespace quorvel {

namespace command_detail {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
    return fill("invalid args `{}` for command `{}`: {}", {key, command, detail});
}

std::string missing_key(std::string_view key, std::string_view command) {
    // The detail repeats the names, e.g. key "id" of "read_page" gives: invalid args `id` for
    // command `read_page`: command read_page missing required key id.
    return invalid_args(key, command, fill("command {} missing required key {}", {command, key}));
}

std::string bytes_payload(std::string_view key, std::string_view command) {
    return invalid_args(
        key, command,
        fill("command {} expected a value for key {} but the IPC call used a bytes payload", {command, key}));
}

Result<const nlohmann::json*> member(const Payload& payload, std::string_view key, std::string_view command) {
    const auto* object = std::get_if<nlohmann::json>(&payload);
    if (object == nullptr)
        return fail(bytes_payload(key, command));
    // A JSON payload that is not an object, such as an array, is reported as missing the key
    // rather than as a type error.
    if (!object->is_object())
        return fail(missing_key(key, command));
    const auto found = object->find(key);
    if (found == object->end())
        return fail(missing_key(key, command));
    return &*found;
}

} // namespace command_detail

std::string command_not_found_text(std::string_view name) { return fill("Command {} not found", {name}); }

Reply failure_reply(std::string_view text) {
    std::string body;
    // The text is written as a JSON string, quotes and escapes included, so the failure body is
    // itself JSON.
    write_json_string(body, text);
    return Reply{Reply::Status::Failure, std::move(body)};
}

Reply json_reply(std::string json) { return Reply{Reply::Status::Success, std::move(json)}; }

namespace {

// An allocation that fails inside a command (a file or a reply larger than memory) fails that command
// alone: the process and every other command go on.
Reply answer(const CommandRow& row, const Payload& payload) {
    try {
        return row.call(row, payload);
    } catch (const std::bad_alloc&) {
        return failure_reply(errno_text(ENOMEM));
    }
}

} // namespace

bool dispatch(std::span<const CommandRow> table, Invocation invocation) {
    const std::string_view name = invocation.name;
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : table) {
        if (candidate.name.size() == name.size() && candidate.name == name) {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr)
        return false;
    if (row->runs == Runs::Sync) {
        invocation.resolve(answer(*row, invocation.payload));
        return true;
    }
    run_task(
        [row, invocation = std::move(invocation)]() mutable { invocation.resolve(answer(*row, invocation.payload)); });
    return true;
}

} // namespace quorvel
