// Replacing a file whole without ever leaving a shortened one behind: the bytes go to a temporary file in
// the target's folder, are flushed to disk, and the temporary file is renamed over the target.
#pragma once

#include "lib/result.hpp"

#include <filesystem>
#include <string_view>

namespace quorvel {

// Errors are the failing call's own message (strerror text of errno).
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace quorvel
