// POSIX file descriptors: an owning handle, and the loops that every caller of read(2) and write(2)
// would otherwise write again (short transfers). Errors are the failing call's own message, the strerror
// text of its errno.
#pragma once

#include "base/bytes.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace quorvel {

// The system's text for an errno value.
std::string errno_text(int error_number);

// Owns one open descriptor and closes it once.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Hands the descriptor over without closing it.
    int release();
    // Closes now and reports what close(2) said, which for a written file may be the first word of a
    // failed write-back.
    Result<void> close();

private:
    int m_fd = -1;
};

// Writes every byte, however many calls that takes.
Result<void> write_all(int fd, std::string_view bytes);

inline constexpr std::uint64_t no_size_limit = std::numeric_limits<std::uint64_t>::max();

// "<path> is too large to read (<size> bytes; the limit is <limit> bytes)"
std::string file_too_large_text(const std::filesystem::path& path, std::uint64_t size, std::uint64_t limit);

// The whole regular file, read to its end (a size it reports only sizes the buffer); anything else (a
// device, a pipe, a socket) fails with "not a regular file", and a folder with the system's message for
// reading one. A file of more than `limit` bytes fails with file_too_large_text before any memory is
// taken for it, and so does one that grows past the limit while it is read.
Result<std::string> read_file_text(const std::filesystem::path& path, std::uint64_t limit = no_size_limit);
Result<Bytes> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit = no_size_limit);

// Flushes the folder that holds `file` to disk, so that a rename into it survives a power cut. Best effort:
// the file itself is already safe, so a folder that cannot be synced is not an error.
void sync_parent_folder(const std::filesystem::path& file);

} // namespace quorvel
