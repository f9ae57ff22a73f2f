/*
 * Creates and lists folders through std::filesystem and dirent, turning their failures into Result
 * error text. FolderTrail keeps a stack of device-and-inode identities for the folders a walk is
 * inside. Callers pair each successful enter with a leave, so the stack always mirrors the current
 * descent.
 */
#include "base/folders.hpp"

#include "base/path_names.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string_view>

namespace quorvel {

Result<void> create_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(error.message());
    return {};
}

Result<std::vector<std::string>> list_folder(const std::filesystem::path& folder) {
    DIR* stream = ::opendir(folder.c_str());
    if (!stream)
        return fail(errno_text(errno));
    std::vector<std::string> names;
    for (;;) {
        // readdir tells the end from a failure only through errno.
        errno = 0;
        const dirent* item = ::readdir(stream);
        if (!item) {
            // errno is saved before closedir, which may change it.
            const int error_number = errno;
            ::closedir(stream);
            if (error_number != 0)
                return fail(errno_text(error_number));
            return names;
        }
        const std::string_view name = item->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

FileIdentity identity_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

Result<void> FolderTrail::enter(const std::filesystem::path& path, const struct stat& status) {
    const FileIdentity identity = identity_of(status);
    // Searches only the folders currently entered. A folder reached again through a separate
    // branch, after being left, is not a cycle.
    if (std::ranges::find(m_inside, identity) != m_inside.end())
        return fail(fill(folder_link_cycle_text, {path_text(path)}));
    m_inside.push_back(identity);
    return {};
}

} // namespace quorvel
