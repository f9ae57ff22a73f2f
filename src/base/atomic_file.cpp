#include "base/atomic_file.hpp"

#include "base/file_descriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace {

constexpr std::size_t suffix_length = 8;
constexpr std::string_view temporary_extension = ".tmp";

bool is_suffix_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string random_suffix() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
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
    if (name.size() < 2 + tail || !name.starts_with('.') || !name.ends_with(temporary_extension))
        return false;
    const auto suffix = name.substr(name.size() - tail);
    return suffix.front() == '.' && std::ranges::all_of(suffix.substr(1, suffix_length), is_suffix_char);
}

Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target) {
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const mode_t mode = mode_for(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto temporary =
            folder / ("." + target.filename().string() + "." + random_suffix() + std::string(temporary_extension));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return TemporaryFile{fd, std::move(temporary)};
        if (errno != EEXIST)
            return fail(errno_text(errno));
    }
    return fail(errno_text(EEXIST));
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const TemporaryFile created = QUORVEL_TRY(create_temporary_beside(target));
    FileDescriptor file(created.fd);
    const std::filesystem::path& temporary = created.path;

    auto written = write_all(file.get(), bytes);
    if (written && ::fsync(file.get()) != 0)
        written = fail(errno_text(errno));
    if (auto closed = file.close(); written && !closed)
        written = std::move(closed);
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
        written = fail(errno_text(errno));
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    // The rename itself lives in the folder: flush it too, so the new name survives a power cut.
    sync_parent_folder(target);
    return {};
}

} // namespace quorvel
