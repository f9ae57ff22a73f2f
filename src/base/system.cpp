/*
 * Wraps POSIX calls so failure comes back as a SystemError holding errno rather than a sentinel
 * return. Three helpers shape each result: checked for calls returning 0 on success, counted for
 * byte counts, and owned for new descriptors. Owned descriptors go straight into a FileDescriptor,
 * so they close on every path. open, read, pread, write, getrandom and accept are retried on
 * EINTR; the other calls return an interruption as an error. Descriptors and sockets are created
 * close-on-exec so they do not pass to child processes.
 */
#include "base/system.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/random.h>
#include <unistd.h>

namespace quorvel {

// strerror may return a buffer reused by later calls, so its text is copied into a string at once.
std::string errno_text(int code) { return std::strerror(code); }

} // namespace quorvel

namespace quorvel::system {

namespace {

// The failure of the call that just returned.
std::unexpected<SystemError> last_error() { return std::unexpected(SystemError(errno)); }

// Calls `call` again for as long as it fails with EINTR, and returns what it returned last.
template <typename Call>
auto retry_interrupted(Call&& call) {
    for (;;) {
        auto result = call();
        // Example: a read interrupted twice returns -1 with EINTR twice and runs a third time. A
        // -1 with any other errno returns at once, so errno still holds that error for last_error.
        if (result != -1 || errno != EINTR)
            return result;
    }
}

SystemResult<void> checked(int status) {
    if (status != 0)
        return last_error();
    return {};
}

SystemResult<std::size_t> counted(ssize_t count) {
    // Any negative count is a failure. Zero passes through, which for read and recv means the end
    // of input.
    if (count < 0)
        return last_error();
    return static_cast<std::size_t>(count);
}

SystemResult<FileDescriptor> owned(int fd) {
    if (fd < 0)
        return last_error();
    return FileDescriptor(fd);
}

} // namespace

SystemResult<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode) {
    return owned(retry_interrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
}

SystemResult<std::size_t> read(int fd, std::span<char> buffer) {
    return counted(retry_interrupted([&] { return ::read(fd, buffer.data(), buffer.size()); }));
}

SystemResult<std::size_t> pread(int fd, std::span<char> buffer, off_t offset) {
    return counted(retry_interrupted([&] { return ::pread(fd, buffer.data(), buffer.size(), offset); }));
}

SystemResult<std::size_t> write(int fd, std::string_view bytes) {
    return counted(retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); }));
}

SystemResult<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may accept fewer bytes than it was given; that prefix is dropped and the rest is
        // written again.
        const std::size_t written = QUORVEL_TRY(write(fd, bytes));
        bytes.remove_prefix(written);
    }
    return {};
}

SystemResult<void> fsync(int fd) { return checked(::fsync(fd)); }

SystemResult<struct stat> fstat(int fd) {
    struct stat status {};
    QUORVEL_TRY(checked(::fstat(fd, &status)));
    return status;
}

SystemResult<struct stat> stat(const std::filesystem::path& path) {
    struct stat status {};
    QUORVEL_TRY(checked(::stat(path.c_str(), &status)));
    return status;
}

SystemResult<struct stat> lstat(const std::filesystem::path& path) {
    struct stat status {};
    QUORVEL_TRY(checked(::lstat(path.c_str(), &status)));
    return status;
}

SystemResult<struct statvfs> statvfs(const std::filesystem::path& path) {
    struct statvfs space {};
    QUORVEL_TRY(checked(::statvfs(path.c_str(), &space)));
    return space;
}

SystemResult<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return checked(::rename(from.c_str(), to.c_str()));
}

SystemResult<void> unlink(const std::filesystem::path& path) { return checked(::unlink(path.c_str())); }

SystemResult<void> access(const std::filesystem::path& path, int mode) { return checked(::access(path.c_str(), mode)); }

SystemResult<void> mkdir(const std::filesystem::path& path, mode_t mode) {
    return checked(::mkdir(path.c_str(), mode));
}

SystemResult<void> rmdir(const std::filesystem::path& path) { return checked(::rmdir(path.c_str())); }

SystemResult<std::filesystem::path> mkdtemp(std::string_view pattern) {
    // mkdtemp overwrites the pattern's trailing XXXXXX in place, so it works on a copy and returns
    // that copy as the created folder's path.
    std::string path(pattern);
    if (::mkdtemp(path.data()) == nullptr)
        return last_error();
    return std::filesystem::path(std::move(path));
}

SystemResult<std::size_t> getrandom(std::span<char> buffer) {
    return counted(retry_interrupted([&] { return ::getrandom(buffer.data(), buffer.size(), 0); }));
}

SystemResult<void> set_lock(int fd, int command, const struct flock& region) {
    // fcntl takes a non-const pointer and F_GETLK writes into it, so the caller's region is passed
    // as a copy.
    struct flock copy = region;
    return checked(::fcntl(fd, command, &copy));
}

SystemResult<FileDescriptor> socket(int domain, int type, int protocol) {
    return owned(::socket(domain, type | SOCK_CLOEXEC, protocol));
}

SystemResult<FileDescriptor> accept(int fd) {
    // Null address arguments mean the peer's address is not returned.
    return owned(retry_interrupted([&] { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }));
}

SystemResult<void> bind(int fd, const sockaddr* address, socklen_t length) {
    return checked(::bind(fd, address, length));
}

SystemResult<void> listen(int fd, int backlog) { return checked(::listen(fd, backlog)); }

SystemResult<void> connect(int fd, const sockaddr* address, socklen_t length) {
    return checked(::connect(fd, address, length));
}

SystemResult<void> setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
    return checked(::setsockopt(fd, level, name, value, length));
}

SystemResult<void> getsockopt(int fd, int level, int name, void* value, socklen_t& length) {
    return checked(::getsockopt(fd, level, name, value, &length));
}

SystemResult<void> getsockname(int fd, sockaddr* address, socklen_t& length) {
    return checked(::getsockname(fd, address, &length));
}

SystemResult<std::size_t> send(int fd, std::string_view bytes, int flags) {
    return counted(::send(fd, bytes.data(), bytes.size(), flags));
}

SystemResult<std::size_t> recv(int fd, std::span<char> buffer, int flags) {
    return counted(::recv(fd, buffer.data(), buffer.size(), flags));
}

SystemResult<int> poll(std::span<pollfd> watched, int timeout_ms) {
    // The result is the number of ready entries, or 0 when the timeout passed first.
    const int ready = ::poll(watched.data(), watched.size(), timeout_ms);
    if (ready < 0)
        return last_error();
    return ready;
}

} // namespace quorvel::system
