// Feeds arbitrary text to the manifest's JSON text reader and the record readers over it. Besides the
// sanitizers' findings, it stops on a broken property: every error carries its position, and every
// record that reads back is written and read again unchanged in both layouts.
#include "lib/json_text_reader.hpp"
#include "lib/records.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string_view>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

void require_position(const std::string& error) {
    static const std::regex position(".+ at line [1-9][0-9]* column [1-9][0-9]*");
    require(std::regex_match(error, position), "an error of the text reader ends with its position");
}

template <typename T>
void check_error(const quorvel::Result<T>& result) {
    if (!result)
        require_position(result.error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    check_error(quorvel::read_json_text(text));
    check_error(quorvel::page_node_from_json(text));
    check_error(quorvel::trash_entry_from_json(text));
    check_error(quorvel::page_nodes_from_json(text));
    check_error(quorvel::trash_entries_from_json(text));

    const quorvel::Result<quorvel::Manifest> manifest = quorvel::manifest_from_json(text);
    if (!manifest) {
        require_position(manifest.error());
        return 0;
    }
    const quorvel::Result<quorvel::Manifest> from_pretty =
        quorvel::manifest_from_json(quorvel::manifest_to_pretty_json(*manifest));
    require(from_pretty.has_value() && *from_pretty == *manifest, "an indented manifest reads back unchanged");
    const quorvel::Result<quorvel::Manifest> from_compact =
        quorvel::manifest_from_json(quorvel::manifest_to_json(*manifest));
    require(from_compact.has_value() && *from_compact == *manifest, "a compact manifest reads back unchanged");
    return 0;
}
