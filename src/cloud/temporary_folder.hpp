// The user's temporary folder: $XDG_RUNTIME_DIR (per-user, mode 0700) when set, else the system's.
#pragma once

#include <filesystem>

namespace quorvel::cloud {

std::filesystem::path user_temporary_folder();

} // namespace quorvel::cloud
