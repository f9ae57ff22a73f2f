// Reading the files of a workspace folder. One rule holds for every file the core reads there (the
// manifest, the pages, covers, the index): a file reached through links that lead out of the folder is
// refused with "link leads outside the workspace", so that a planted link cannot hand the user's other
// files to the web UI. Reads are bounded like every read for the web UI (max_read_bytes).
#pragma once

#include "base/bytes.hpp"
#include "base/result.hpp"

#include <filesystem>
#include <string>

namespace quorvel {

// The whole file as UTF-8 text; text that is not UTF-8 fails like any other read.
Result<std::string> read_workspace_text(const std::filesystem::path& workspace, const std::filesystem::path& file);

Result<Bytes> read_workspace_bytes(const std::filesystem::path& workspace, const std::filesystem::path& file);

} // namespace quorvel
