// A whole regular file read into memory, within a size limit.
#pragma once

#include "base/bytes.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace quorvel {

inline constexpr std::uint64_t no_size_limit = std::numeric_limits<std::uint64_t>::max();

// "<path> is too large to read (<size> bytes; the limit is <limit> bytes)"
std::string file_too_large_text(const std::filesystem::path& path, std::uint64_t size, std::uint64_t limit);

// The whole regular file, read to its end (a size it reports only sizes the buffer); anything else (a
// device, a pipe, a socket) fails with "not a regular file", and a folder with the system's message for
// reading one. A file of more than `limit` bytes fails with file_too_large_text before any memory is
// taken for it, and so does one that grows past the limit while it is read. Other errors are the failing
// call's own message.
Result<std::string> read_file_text(const std::filesystem::path& path, std::uint64_t limit = no_size_limit);
Result<Bytes> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit = no_size_limit);

} // namespace quorvel
