// Small folder operations shared by the workspace store, the archives and the user's files, and what a
// folder walk needs to stop at a link cycle. Errors are the failing call's own message.
#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace quorvel {

// Creates `folder` and every missing folder above it; a folder that is already there is success.
Result<void> create_folders(const std::filesystem::path& folder);

// The names in `folder` as the file system gives them (bytes, not necessarily UTF-8), in no particular
// order, without "." and "..".
Result<std::vector<std::string>> list_folder(const std::filesystem::path& folder);

// Identifies a file independently of its name (device and inode).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& status);

// The error of a walk that meets a link back to a folder it is inside.
inline constexpr std::string_view folder_link_cycle_text = "folder link cycle at {}";

// The folders a walk that follows links to folders is inside, so that a link leading back to one of them
// ends the walk instead of repeating it forever.
class FolderTrail {
public:
    // Enters the folder at `path` whose status is `status`; fails with "folder link cycle at <path>"
    // when the walk is already inside it.
    Result<void> enter(const std::filesystem::path& path, const struct stat& status);
    void leave() { m_inside.pop_back(); }

private:
    std::vector<FileIdentity> m_inside;
};

} // namespace quorvel
