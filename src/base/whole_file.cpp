#include "base/whole_file.hpp"

#include "base/file_descriptor.hpp"
#include "base/path_names.hpp"
#include "base/system.hpp"
#include "base/text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel {

namespace {

template <typename Buffer>
Result<Buffer> read_all(int fd, const std::filesystem::path& path, std::uint64_t limit) {
    // One byte more than a regular file's size lets the read that finds the end go without growing the
    // buffer.
    std::size_t room = 65536;
    if (const auto status = system::fstat(fd); status && S_ISREG(status->st_mode) && status->st_size >= 0) {
        const auto size = static_cast<std::uint64_t>(status->st_size);
        if (size > limit)
            return fail(file_too_large_text(path, size, limit));
        room = static_cast<std::size_t>(size) + 1;
    }
    Buffer buffer(room, 0);
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() * 2);
        const std::size_t got = QUORVEL_TRY(
            system::read(fd, std::span(reinterpret_cast<char*>(buffer.data()) + used, buffer.size() - used)));
        if (got == 0)
            break;
        used += got;
        if (used > limit)
            return fail(file_too_large_text(path, used, limit));
    }
    buffer.resize(used);
    return buffer;
}

constexpr std::string_view not_regular_text = "not a regular file";
constexpr std::string_view too_large_text = "{} is too large to read ({} bytes; the limit is {} bytes)";

template <typename Buffer>
Result<Buffer> read_file(const std::filesystem::path& path, std::uint64_t limit) {
    // Non-blocking and never taking a terminal, so that opening a pipe or a device does not wait or act.
    const FileDescriptor file = QUORVEL_TRY(system::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    const struct stat status = QUORVEL_TRY(system::fstat(file.get()));
    // Only a regular file has an end to read up to: /dev/zero never ends, a pipe or socket waits for a
    // writer. A folder keeps the system's own message for reading one.
    if (S_ISDIR(status.st_mode))
        return fail(errno_text(EISDIR));
    if (!S_ISREG(status.st_mode))
        return fail(std::string(not_regular_text));
    return read_all<Buffer>(file.get(), path, limit);
}

} // namespace

std::string file_too_large_text(const std::filesystem::path& path, std::uint64_t size, std::uint64_t limit) {
    return fill(too_large_text, {path_text(path), std::to_string(size), std::to_string(limit)});
}

Result<std::string> read_file_text(const std::filesystem::path& path, std::uint64_t limit) {
    return read_file<std::string>(path, limit);
}
Result<Bytes> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit) {
    return read_file<Bytes>(path, limit);
}

} // namespace quorvel
