#include "cloud/temporary_folder.hpp"

#include <cstdlib>

namespace quorvel::cloud {

std::filesystem::path user_temporary_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    std::error_code ignored;
    auto system = std::filesystem::temp_directory_path(ignored);
    return system.empty() ? std::filesystem::path("/tmp") : system;
}

} // namespace quorvel::cloud
