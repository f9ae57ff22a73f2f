/*
 * Replaces a file whole: the bytes go to a new hidden file beside the target, named like
 * ".notes.md.a1b2c3d4.tmp" for "notes.md", are flushed, and the file is renamed over the target
 * before the folder is flushed. Each failure after creation removes the temporary file and leaves
 * the target untouched.
 */
#include "lib/atomic_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace {

std::string system_message(int error_number) { return std::strerror(error_number); }

constexpr std::size_t suffix_length = 8;
constexpr std::string_view temporary_extension = ".tmp";

bool is_suffix_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string random_suffix() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded once from the system's random source, so concurrent saves
    // never share generator state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // sizeof counts the closing NUL, hence minus 2 for the last index: 36 characters, picked by
    // indices 0 to 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
    std::string suffix(suffix_length, '\0');
    for (auto& c : suffix)
        c = alphabet[pick(generator)];
    return suffix;
}

// Keeps the mode of a file being replaced, so an atomic save does not change who may read it.
mode_t mode_for(const std::filesystem::path& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0)
        return status.st_mode & 07777;
    return 0666; // Reduced by the umask, as for a file created in place.
}

} // namespace

bool is_temporary_name(std::string_view name) {
    // "." + at least one character + "." + suffix + ".tmp"
    constexpr std::size_t tail = 1 + suffix_length + temporary_extension.size();
    // A name needs a leading dot, at least one name character, a dot, eight suffix characters and
    // ".tmp": tail is 13, so the shortest accepted name, like ".x.abcdefgh.tmp", has 15
    // characters.
    if (name.size() < 2 + tail || !name.starts_with('.') || !name.ends_with(temporary_extension))
        return false;
    const auto suffix = name.substr(name.size() - tail);
    return suffix.front() == '.' &&
           std::ranges::all_of(suffix.substr(1, suffix_length), is_suffix_char);
}

Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target) {
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const mode_t mode = mode_for(target);
    // O_EXCL makes creation fail with EEXIST when the name is taken; up to 16 fresh suffixes are
    // tried, then EEXIST is reported.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto temporary =
            folder / ("." + target.filename().string() + "." + random_suffix() + std::string(temporary_extension));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return TemporaryFile{fd, std::move(temporary)};
        if (errno != EEXIST)
            return fail(system_message(errno));
    }
    return fail(system_message(EEXIST));
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const TemporaryFile created = QUORVEL_TRY(create_temporary_beside(target));
    const int fd = created.fd;
    const std::filesystem::path& temporary = created.path;

    auto abandon = [&](int error_number) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(system_message(error_number));
    };

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may store fewer bytes than asked, so the loop advances by what was written until
    // nothing is left, and retries when a signal interrupts it.
    while (left > 0) {
        const auto written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Flushing before the rename means the target's name never points at bytes that are not yet on
    // disk.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Not through abandon: the descriptor is already released here and must not be closed a second
    // time.
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(temporary.c_str());
        return fail(system_message(error_number));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(temporary.c_str());
        return fail(system_message(error_number));
    }
    // The rename itself lives in the folder: flush it too, so the new name survives a power cut.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace quorvel
