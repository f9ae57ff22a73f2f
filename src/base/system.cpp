#include "base/system.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/random.h>
#include <unistd.h>

namespace quorvel::system {

namespace {

// The failure of the call that just returned; errno is left as the call set it.
Error last_error() {
    const int code = errno;
    Error error = fail(errno_text(code));
    errno = code;
    return error;
}

// Calls `call` again for as long as it fails with EINTR, and returns what it returned last.
template <typename Call>
auto retry_interrupted(Call&& call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

Result<void> checked(int status) {
    if (status != 0)
        return last_error();
    return {};
}

Result<std::size_t> counted(ssize_t count) {
    if (count < 0)
        return last_error();
    return static_cast<std::size_t>(count);
}

Result<FileDescriptor> owned(int fd) {
    if (fd < 0)
        return last_error();
    return FileDescriptor(fd);
}

} // namespace

Result<FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode) {
    return owned(retry_interrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
}

Result<std::size_t> read(int fd, std::span<char> buffer) {
    return counted(retry_interrupted([&] { return ::read(fd, buffer.data(), buffer.size()); }));
}

Result<std::size_t> pread(int fd, std::span<char> buffer, off_t offset) {
    return counted(retry_interrupted([&] { return ::pread(fd, buffer.data(), buffer.size(), offset); }));
}

Result<std::size_t> write(int fd, std::string_view bytes) {
    return counted(retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); }));
}

Result<void> fsync(int fd) { return checked(::fsync(fd)); }

Result<struct stat> fstat(int fd) {
    struct stat status {};
    QUORVEL_TRY(checked(::fstat(fd, &status)));
    return status;
}

Result<struct stat> stat(const std::filesystem::path& path) {
    struct stat status {};
    QUORVEL_TRY(checked(::stat(path.c_str(), &status)));
    return status;
}

Result<struct stat> lstat(const std::filesystem::path& path) {
    struct stat status {};
    QUORVEL_TRY(checked(::lstat(path.c_str(), &status)));
    return status;
}

Result<struct statvfs> statvfs(const std::filesystem::path& path) {
    struct statvfs space {};
    QUORVEL_TRY(checked(::statvfs(path.c_str(), &space)));
    return space;
}

Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return checked(::rename(from.c_str(), to.c_str()));
}

Result<void> unlink(const std::filesystem::path& path) { return checked(::unlink(path.c_str())); }

Result<void> access(const std::filesystem::path& path, int mode) { return checked(::access(path.c_str(), mode)); }

Result<void> mkdir(const std::filesystem::path& path, mode_t mode) { return checked(::mkdir(path.c_str(), mode)); }

Result<void> rmdir(const std::filesystem::path& path) { return checked(::rmdir(path.c_str())); }

Result<std::filesystem::path> mkdtemp(std::string_view pattern) {
    std::string path(pattern);
    if (::mkdtemp(path.data()) == nullptr)
        return last_error();
    return std::filesystem::path(std::move(path));
}

Result<std::size_t> getrandom(std::span<char> buffer) {
    return counted(retry_interrupted([&] { return ::getrandom(buffer.data(), buffer.size(), 0); }));
}

Result<void> set_lock(int fd, int command, const struct flock& region) {
    struct flock copy = region;
    return checked(::fcntl(fd, command, &copy));
}

Result<FileDescriptor> socket(int domain, int type, int protocol) {
    return owned(::socket(domain, type | SOCK_CLOEXEC, protocol));
}

Result<FileDescriptor> accept(int fd) {
    return owned(retry_interrupted([&] { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }));
}

Result<void> bind(int fd, const sockaddr* address, socklen_t length) { return checked(::bind(fd, address, length)); }

Result<void> listen(int fd, int backlog) { return checked(::listen(fd, backlog)); }

Result<void> connect(int fd, const sockaddr* address, socklen_t length) {
    return checked(::connect(fd, address, length));
}

Result<void> setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
    return checked(::setsockopt(fd, level, name, value, length));
}

Result<void> getsockopt(int fd, int level, int name, void* value, socklen_t& length) {
    return checked(::getsockopt(fd, level, name, value, &length));
}

Result<void> getsockname(int fd, sockaddr* address, socklen_t& length) {
    return checked(::getsockname(fd, address, &length));
}

Result<std::size_t> send(int fd, std::string_view bytes, int flags) {
    return counted(::send(fd, bytes.data(), bytes.size(), flags));
}

Result<std::size_t> recv(int fd, std::span<char> buffer, int flags) {
    return counted(::recv(fd, buffer.data(), buffer.size(), flags));
}

Result<int> poll(std::span<pollfd> watched, int timeout_ms) {
    const int ready = ::poll(watched.data(), watched.size(), timeout_ms);
    if (ready < 0)
        return last_error();
    return ready;
}

} // namespace quorvel::system
