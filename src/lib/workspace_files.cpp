/*
 * Reads a workspace file as text or as bytes, but first resolves its links through
 * check_within_workspace, so a file reached through links that leave the folder is refused before
 * it is read.
 */
#include "lib/workspace_files.hpp"

#include "lib/user_files.hpp"
#include "lib/workspace_paths.hpp"

namespace quorvel {

Result<std::string> read_workspace_text(const std::filesystem::path& workspace, const std::filesystem::path& file) {
    QUORVEL_TRY(check_within_workspace(workspace, file));
    return read_text_file(file.string());
}

Result<Bytes> read_workspace_bytes(const std::filesystem::path& workspace, const std::filesystem::path& file) {
    QUORVEL_TRY(check_within_workspace(workspace, file));
    return read_binary_file(file.string());
}

} // namespace quorvel
