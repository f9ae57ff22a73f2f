// Packing the built web UI, at build time: every file of a folder with its Brotli stream, the digests
// of the scripts the page may run, and the C++ source of the table that serves them (lib/packaged_ui.hpp).
#pragma once

#include "base/result.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// A folder's files with their streams and digests.
struct PackedUi {
    struct File {
        std::string key;
        std::string stream;
        std::size_t size = 0;
    };
    // Sorted by key in byte order.
    std::vector<File> files;
    // "'sha256-<base64>'" of every ".js" and ".mjs" file, ordered by path without regard to case.
    std::vector<std::string> script_digests;
    // The digests of each page's own inline scripts, sorted by page key.
    std::vector<std::pair<std::string, std::vector<std::string>>> page_digests;
};

// Reads every regular file below `folder`; errors name the file that failed.
Result<PackedUi> pack_folder(const std::filesystem::path& folder);

// The C++ source of a table holding `packed`, defining packaged_table() and serve_packaged().
std::string table_source(const PackedUi& packed);

} // namespace quorvel
