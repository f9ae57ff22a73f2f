// Feeds arbitrary payload text through payload parsing and the argument decoding of a table that holds
// every argument type. Besides the sanitizers' findings, it stops on a broken property: every call is
// answered exactly once, every failure body is one JSON string, and decoded records survive their
// compact writers and the value readers unchanged.
#include "lib/command_payload.hpp"
#include "lib/command_table.hpp"
#include "lib/records.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

quorvel::Result<void> take_texts(const std::string&, const std::vector<std::string>&) { return {}; }

quorvel::Result<quorvel::Manifest> echo_manifest(const std::string&, const quorvel::Manifest& manifest) {
    const quorvel::Result<nlohmann::json> written = quorvel::parse_payload(quorvel::manifest_to_json(manifest));
    require(written.has_value(), "a compact manifest parses as a payload");
    const quorvel::Result<quorvel::Manifest> again = quorvel::manifest_from_value(*written);
    require(again.has_value() && *again == manifest, "a compact manifest reads back unchanged");
    // What save_manifest writes, open_workspace must read: the payload's own object level makes up for
    // the children lists the writer adds.
    const quorvel::Result<quorvel::Manifest> file =
        quorvel::manifest_from_json(quorvel::manifest_to_pretty_json(manifest));
    require(file.has_value() && *file == manifest, "a manifest from a payload survives the manifest file");
    return manifest;
}

quorvel::Result<std::vector<quorvel::SearchHit>> echo_files(const std::string& dir,
                                                            const std::vector<quorvel::ExportFile>& files) {
    std::vector<quorvel::SearchHit> hits;
    for (const quorvel::ExportFile& file : files)
        hits.push_back({dir, file.rel_path, file.content});
    return hits;
}

constexpr quorvel::CommandRow fuzz_commands[] = {
    quorvel::command<&take_texts>("take_texts", quorvel::Runs::Sync, quorvel::text_key("path"),
                                  quorvel::text_list_key("links")),
    quorvel::command<&echo_manifest>("echo_manifest", quorvel::Runs::Sync, quorvel::text_key("path"),
                                     quorvel::manifest_key("manifest")),
    quorvel::command<&echo_files>("echo_files", quorvel::Runs::Sync, quorvel::text_key("dir"),
                                  quorvel::export_files_key("files")),
};

void call_every_command(const quorvel::Payload& payload) {
    for (const quorvel::CommandRow& row : fuzz_commands) {
        int answers = 0;
        const bool handled = quorvel::dispatch(
            fuzz_commands, quorvel::Invocation{std::string(row.name), payload, [&](quorvel::Reply reply) {
                                                   ++answers;
                                                   const auto* body = std::get_if<std::string>(&reply.body);
                                                   require(body != nullptr, "replies of these commands are JSON");
                                                   const auto parsed = quorvel::parse_payload(*body);
                                                   require(parsed.has_value(), "every reply parses as JSON");
                                                   if (reply.status == quorvel::Reply::Status::Failure)
                                                       require(parsed->is_string(), "a failure is one JSON string");
                                               }});
        require(handled && answers == 1, "a known command is answered exactly once");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    call_every_command(quorvel::Bytes(data, data + size));

    const quorvel::Result<nlohmann::json> payload = quorvel::parse_payload(text);
    if (!payload)
        return 0;
    call_every_command(*payload);

    // The value readers on the whole payload, whatever its shape.
    (void)quorvel::page_node_from_value(*payload);
    (void)quorvel::trash_entry_from_value(*payload);
    (void)quorvel::page_nodes_from_value(*payload);
    (void)quorvel::trash_entries_from_value(*payload);
    (void)quorvel::export_file_from_value(*payload);
    (void)quorvel::manifest_from_value(*payload);
    return 0;
}
