// An owning handle of one POSIX file descriptor.
#pragma once

#include "base/system_error.hpp"

namespace quorvel {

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
    SystemResult<void> close();

private:
    int m_fd = -1;
};

} // namespace quorvel
