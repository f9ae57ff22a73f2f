// Replacing a file whole without ever leaving a shortened one behind: the bytes go to a temporary file in
// the target's folder, are flushed to disk, and the temporary file is renamed over the target.
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

#include <filesystem>
#include <string_view>

namespace quorvel {

// An empty file opened for writing beside the file it is to replace, under a fresh hidden name ending in
// ".tmp". It has the mode of the file it replaces, or 0666 reduced by the umask for a new one.
struct TemporaryFile {
    FileDescriptor fd;
    std::filesystem::path path;
};

// Errors are the failing call's own message (strerror text of errno).
Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target);

// Puts the written temporary file in the target's place: flushes it to disk, closes it, renames it over
// the target and flushes the folder, so that after a power cut the target holds the old bytes or the new.
// On failure the temporary file is left for the caller to remove.
Result<void> replace_with_temporary(TemporaryFile& temporary, const std::filesystem::path& target);

// Whether a file name has the form of those temporary files: "." + the target's name + "." + 8 small
// letters or digits + ".tmp".
bool is_temporary_name(std::string_view name);

// Errors are the failing call's own message (strerror text of errno).
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace quorvel
