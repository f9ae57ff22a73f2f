#include "cloud/temporary_folder.hpp"

#include "base/system.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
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
    if (auto made = system::mkdir(folder, 0700); !made && made.error().code != EEXIST)
        return fail(std::move(made).error());
    // Another user may have made the name first, as a folder, a link or a file of theirs.
    const struct stat status = QUORVEL_TRY(system::lstat(folder));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return fail("temporary folder " + folder.string() + " is not private");
    return folder;
}

} // namespace quorvel::cloud
