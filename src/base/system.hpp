// The POSIX calls the program makes, each wrapped once: a failure comes back as a SystemError, the call's
// errno code with the system's text for it, and a descriptor the call opens comes back owned. Calls that
// can be interrupted before they do anything are retried on EINTR.
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"
#include "base/system_error.hpp"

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
SystemResult<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode = 0);
SystemResult<std::size_t> read(int fd, std::span<char> buffer);
SystemResult<std::size_t> write(int fd, std::string_view bytes);
// write(2) for as many calls as it takes to write every byte.
SystemResult<void> write_all(int fd, std::string_view bytes);
SystemResult<std::size_t> pread(int fd, std::span<char> buffer, off_t offset);
SystemResult<void> fsync(int fd);
SystemResult<struct stat> fstat(int fd);
SystemResult<struct stat> stat(const std::filesystem::path& path);
SystemResult<struct stat> lstat(const std::filesystem::path& path);
SystemResult<struct statvfs> statvfs(const std::filesystem::path& path);

SystemResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to);
SystemResult<void> unlink(const std::filesystem::path& path);
// Whether this process may use the file in `mode` (R_OK, W_OK, X_OK): the system's message when not.
SystemResult<void> access(const std::filesystem::path& path, int mode);
SystemResult<void> mkdir(const std::filesystem::path& path, mode_t mode);
SystemResult<void> rmdir(const std::filesystem::path& path);
// The new folder's path: `pattern` with its six trailing "X" replaced.
SystemResult<std::filesystem::path> mkdtemp(std::string_view pattern);

// getrandom(2) from the system's random source, blocking until it is ready.
SystemResult<std::size_t> getrandom(std::span<char> buffer);

// fcntl(2) with a record lock command (F_OFD_SETLK and the like).
SystemResult<void> set_lock(int fd, int command, const struct flock& region);

// socket(2) and accept4(2) with SOCK_CLOEXEC added.
SystemResult<FileDescriptor> socket(int domain, int type, int protocol);
SystemResult<FileDescriptor> accept(int fd);
SystemResult<void> bind(int fd, const sockaddr* address, socklen_t length);
SystemResult<void> listen(int fd, int backlog);
SystemResult<void> connect(int fd, const sockaddr* address, socklen_t length);
SystemResult<void> setsockopt(int fd, int level, int name, const void* value, socklen_t length);
SystemResult<void> getsockopt(int fd, int level, int name, void* value, socklen_t& length);
SystemResult<void> getsockname(int fd, sockaddr* address, socklen_t& length);
SystemResult<std::size_t> send(int fd, std::string_view bytes, int flags);
SystemResult<std::size_t> recv(int fd, std::span<char> buffer, int flags);
// The number of descriptors with events; an interruption is not retried (the caller's timeout would
// start again).
SystemResult<int> poll(std::span<pollfd> watched, int timeout_ms);

} // namespace quorvel::system
