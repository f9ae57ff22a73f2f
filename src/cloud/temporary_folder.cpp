#include "cloud/temporary_folder.hpp"

#include "base/file_descriptor.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cloud {

Result<std::filesystem::path> user_temporary_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::filesystem::path(runtime);
    std::error_code ignored;
    auto system = std::filesystem::temp_directory_path(ignored);
    if (system.empty())
        system = "/tmp";
    const auto folder = system / ("quorvel-docs-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(errno_text(errno));
    // Another user may have made the name first, as a folder, a link or a file of theirs.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return fail(errno_text(errno));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return fail("temporary folder " + folder.string() + " is not private");
    return folder;
}

} // namespace quorvel::cloud
