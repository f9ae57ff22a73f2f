#include "base/atomic_file.hpp"

#include "base/system.hpp"

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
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

// Flushes the folder that holds `file` to disk, so that a rename into it survives a power cut. Best effort:
// the file itself is already safe, so a folder that cannot be synced is not an error.
void sync_parent_folder(const std::filesystem::path& file) {
    const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (auto opened = system::open(folder, O_RDONLY | O_DIRECTORY))
        (void)system::fsync(opened->get());
}

// Keeps the mode of a file being replaced, so an atomic save does not change who may read it.
mode_t mode_for(const std::filesystem::path& target) {
    if (const auto status = system::stat(target))
        return status->st_mode & 07777;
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
        auto opened = system::open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (opened)
            return TemporaryFile{std::move(*opened), std::move(temporary)};
        if (opened.error().code != EEXIST)
            return fail(std::move(opened).error());
    }
    return fail(errno_text(EEXIST));
}

Result<void> replace_with_temporary(TemporaryFile& temporary, const std::filesystem::path& target) {
    Result<void> flushed = system::fsync(temporary.fd.get());
    // A failed flush is the first failure; the close that follows it only releases the descriptor.
    if (auto closed = temporary.fd.close(); flushed && !closed)
        flushed = std::move(closed);
    QUORVEL_TRY(flushed);
    QUORVEL_TRY(system::rename(temporary.path, target));
    // The rename itself lives in the folder: flush it too, so the new name survives a power cut.
    sync_parent_folder(target);
    return {};
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    TemporaryFile temporary = QUORVEL_TRY(create_temporary_beside(target));
    Result<void> written = system::write_all(temporary.fd.get(), bytes);
    if (written)
        written = replace_with_temporary(temporary, target);
    if (!written)
        (void)system::unlink(temporary.path);
    return written;
}

} // namespace quorvel
