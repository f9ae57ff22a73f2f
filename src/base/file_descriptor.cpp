#include "base/file_descriptor.hpp"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace quorvel {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileDescriptor::release() { return std::exchange(m_fd, -1); }

SystemResult<void> FileDescriptor::close() {
    // close(2) releases the descriptor even when it fails, so it is never retried.
    if (::close(release()) != 0)
        return std::unexpected(SystemError(errno));
    return {};
}

} // namespace quorvel
