// Archive entry names as they travel to the file system: they become relative paths only when they
// stay inside the folder they are extracted into.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The relative path an archive entry name stands for, with "/" and "\" both separating components and
// "." and ".." resolved; nothing when the name holds a NUL, begins with a separator or a drive prefix,
// or climbs above the top at any point. An empty path means the top itself.
std::optional<std::filesystem::path> enclosed_entry_path(std::string_view name);

// True when the entry name ends with a separator, which marks a folder entry.
bool names_folder_entry(std::string_view name);

} // namespace quorvel
