// The user's temporary folder: $XDG_RUNTIME_DIR (per-user, mode 0700) when set. Otherwise the system's
// temporary folder is shared with every user, so a folder of the user's own is made in it,
// "quorvel-docs-<uid>", and used only while it is a real folder that belongs to the user and that no one
// else may enter.
#pragma once

#include "base/result.hpp"

#include <filesystem>

namespace quorvel::cloud {

// Fails with "temporary folder <path> is not private" when the folder under that name is another's, or
// with the system's message when it cannot be made.
Result<std::filesystem::path> user_temporary_folder();

} // namespace quorvel::cloud
