// The POSIX calls the program makes, each wrapped once: a failure becomes the call's own message (the
// strerror text of its errno), and a descriptor the call opens comes back owned. Calls that can be
// interrupted before they do anything are retried on EINTR. After a failure errno still holds the call's
// code, for the callers that tell one failure from another (EEXIST, EAGAIN, EADDRINUSE ...).
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"

#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <span>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quorvel::system {

// open(2) with O_CLOEXEC added.
Result<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode = 0);
Result<std::size_t> read(int fd, std::span<char> buffer);
Result<std::size_t> write(int fd, std::string_view bytes);
Result<std::size_t> pread(int fd, std::span<char> buffer, off_t offset);
Result<void> fsync(int fd);
Result<struct stat> fstat(int fd);
Result<struct stat> stat(const std::filesystem::path& path);
Result<struct stat> lstat(const std::filesystem::path& path);
Result<struct statvfs> statvfs(const std::filesystem::path& path);

Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to);
Result<void> unlink(const std::filesystem::path& path);
// Whether this process may use the file in `mode` (R_OK, W_OK, X_OK): the system's message when not.
Result<void> access(const std::filesystem::path& path, int mode);
Result<void> mkdir(const std::filesystem::path& path, mode_t mode);
Result<void> rmdir(const std::filesystem::path& path);
// The new folder's path: `pattern` with its six trailing "X" replaced.
Result<std::filesystem::path> mkdtemp(std::string_view pattern);

// getrandom(2) from the system's random source, blocking until it is ready.
Result<std::size_t> getrandom(std::span<char> buffer);

// fcntl(2) with a record lock command (F_OFD_SETLK and the like).
Result<void> set_lock(int fd, int command, const struct flock& region);

// socket(2) and accept4(2) with SOCK_CLOEXEC added.
Result<FileDescriptor> socket(int domain, int type, int protocol);
Result<FileDescriptor> accept(int fd);
Result<void> bind(int fd, const sockaddr* address, socklen_t length);
Result<void> listen(int fd, int backlog);
Result<void> connect(int fd, const sockaddr* address, socklen_t length);
Result<void> setsockopt(int fd, int level, int name, const void* value, socklen_t length);
Result<void> getsockopt(int fd, int level, int name, void* value, socklen_t& length);
Result<void> getsockname(int fd, sockaddr* address, socklen_t& length);
Result<std::size_t> send(int fd, std::string_view bytes, int flags);
Result<std::size_t> recv(int fd, std::span<char> buffer, int flags);
// The number of descriptors with events; an interruption is not retried (the caller's timeout would
// start again).
Result<int> poll(std::span<pollfd> watched, int timeout_ms);

} // namespace quorvel::system
