/*
 * Wraps two folder operations into Result values: create_directories is called with an error_code
 * so it reports instead of throwing, and list_folder collects entry names through a readdir loop.
 * Failures carry the failing call's message.
 */
#include "lib/folders.hpp"

#include <cerrno>
#include <cstring>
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
        return fail(std::strerror(errno));
    std::vector<std::string> names;
    for (;;) {
        // readdir tells the end from a failure only through errno.
        errno = 0;
        const dirent* item = ::readdir(stream);
        if (!item) {
            // errno is saved before closedir, which may set errno itself.
            const int error_number = errno;
            ::closedir(stream);
            if (error_number != 0)
                return fail(std::strerror(error_number));
            return names;
        }
        const std::string_view name = item->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

} // namespace quorvel
