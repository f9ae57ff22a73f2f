#include "lib/workspace_store.hpp"

#include "lib/atomic_file.hpp"
#include "lib/data_url.hpp"
#include "lib/search_index.hpp"
#include "lib/search_terms.hpp"
#include "lib/workspace_paths.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";

std::string system_message(int error_number) { return std::strerror(error_number); }

bool has_status(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0;
}

Result<void> create_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(error.message());
    return {};
}

// Reads a whole file as bytes.
Result<std::string> read_bytes(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(system_message(errno));
    std::string bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error_number = errno;
            ::close(fd);
            return fail(system_message(error_number));
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

// Reads a whole file that must be UTF-8 text.
Result<std::string> read_text(const std::filesystem::path& file) {
    auto text = QUORVEL_TRY(read_bytes(file));
    if (!is_valid_utf8(text))
        return fail(std::string(invalid_utf8_text));
    return text;
}

std::filesystem::path manifest_path(const std::filesystem::path& workspace) { return workspace / "manifest.json"; }

} // namespace

Result<Manifest> open_workspace(const std::string& path) {
    const std::filesystem::path workspace = path;
    QUORVEL_TRY(create_folders(workspace / "pages"));
    QUORVEL_TRY(open_index(workspace));
    const auto file = manifest_path(workspace);
    // Only a manifest that cannot even be looked at counts as missing; one that is there but damaged is
    // reported every time and never replaced.
    if (!has_status(file)) {
        Manifest manifest;
        QUORVEL_TRY(write_file_atomically(file, manifest_to_pretty_json(manifest)));
        return manifest;
    }
    const auto text = QUORVEL_TRY(read_text(file));
    return manifest_from_json(text);
}

Result<void> save_manifest(const std::string& path, const Manifest& manifest) {
    return write_file_atomically(manifest_path(path), manifest_to_pretty_json(manifest));
}

Result<std::string> read_page(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_page_id(id));
    const auto file = page_path(path, id);
    if (!has_status(file))
        return std::string();
    return read_text(file);
}

Result<void> save_page(const std::string& path, const std::string& id, const std::string& content,
                       const std::string& title, const std::string& text, const std::vector<std::string>& links) {
    QUORVEL_TRY(check_page_id(id));
    const std::filesystem::path workspace = path;
    QUORVEL_TRY(create_folders(workspace / "pages"));
    QUORVEL_TRY(write_file_atomically(page_path(workspace, id), content));
    auto index = QUORVEL_TRY(open_index(workspace));
    return index.update_page(id, title, text, links);
}

Result<void> delete_page(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_page_id(id));
    const auto file = page_path(path, id);
    if (has_status(file) && ::unlink(file.c_str()) != 0)
        return fail(system_message(errno));
    auto index = QUORVEL_TRY(open_index(path));
    return index.remove_page(id);
}

Result<std::string> read_asset(const std::string& path, const std::string& rel) {
    const auto file = QUORVEL_TRY(join_checked(path, rel));
    const auto bytes = QUORVEL_TRY(read_bytes(file));
    return data_url(file, bytes);
}

Result<std::string> import_cover(const std::string& path, const std::string& dest, const std::string& src) {
    const auto target = QUORVEL_TRY(join_checked(path, dest));
    QUORVEL_TRY(create_folders(target.parent_path()));
    // The source is read whole before the target is touched, so a failed read leaves an earlier cover as it was.
    const auto bytes = QUORVEL_TRY(read_bytes(src));
    QUORVEL_TRY(write_file_atomically(target, bytes));
    return dest;
}

} // namespace quorvel
