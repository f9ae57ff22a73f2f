// Small folder operations shared by the workspace store, the archives and the user's files. Errors are
// the failing call's own message.
#pragma once

#include "lib/result.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// Creates `folder` and every missing folder above it; a folder that is already there is success.
Result<void> create_folders(const std::filesystem::path& folder);

// The names in `folder` as the file system gives them (bytes, not necessarily UTF-8), in no particular
// order, without "." and "..".
Result<std::vector<std::string>> list_folder(const std::filesystem::path& folder);

} // namespace quorvel
