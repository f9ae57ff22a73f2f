#include "lib/user_files.hpp"

#include "lib/ascii.hpp"
#include "lib/atomic_file.hpp"
#include "lib/data_url.hpp"
#include "lib/folders.hpp"
#include "lib/utf8.hpp"
#include "lib/workspace_paths.hpp"
#include "lib/zip_names.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";
constexpr std::string_view link_cycle_text = "folder link cycle at ";
constexpr std::string_view not_regular_text = "not a regular file";

std::string system_message(int error_number) { return std::strerror(error_number); }

Result<void> create_parent_folders(const std::filesystem::path& file) {
    const auto parent = file.parent_path();
    if (parent.empty())
        return {};
    return create_folders(parent);
}

std::string_view as_text(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The lower-cased text after the last "." of a name; none for a name whose only "." is its first
// character, or that has no "." at all.
std::string extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), ascii_lower);
    return extension;
}

enum class Importable { No, Markdown, Pdf, Word };

Importable importable_kind(std::string_view name) {
    const auto extension = extension_of(name);
    if (extension == "md" || extension == "markdown")
        return Importable::Markdown;
    if (extension == "pdf")
        return Importable::Pdf;
    if (extension == "docx")
        return Importable::Word;
    return Importable::No;
}

struct Listed {
    std::string name;
    std::filesystem::path path;
};

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

Result<std::vector<MdTreeEntry>> list_md_tree(const std::filesystem::path& dir,
                                              std::vector<FolderIdentity>& ancestors) {
    std::vector<Listed> listed;
    for (const auto& raw : QUORVEL_TRY(list_folder(dir)))
        listed.push_back({lossy_utf8(raw), dir / raw});
    std::ranges::sort(listed, {}, &Listed::name);

    std::vector<MdTreeEntry> entries;
    for (const auto& [name, path] : listed) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            continue; // Vanished, or a link to nothing: the listing cannot describe it.
        if (S_ISDIR(status.st_mode)) {
            const FolderIdentity identity{status.st_dev, status.st_ino};
            // A link back to a folder above would list the same folders forever.
            if (std::ranges::find(ancestors, identity) != ancestors.end())
                return fail(std::string(link_cycle_text) + path_text(path));
            ancestors.push_back(identity);
            auto children = list_md_tree(path, ancestors);
            ancestors.pop_back();
            if (!children)
                return fail(std::move(children).error());
            entries.push_back({name, true, "md", "", std::move(*children)});
            continue;
        }
        const auto kind = importable_kind(name);
        if (kind == Importable::No)
            continue;
        // Only regular files are read: a pipe or device of an importable name is listed with empty
        // content, like a file that cannot be read, instead of blocking the listing.
        Bytes bytes;
        bool read = false;
        if (S_ISREG(status.st_mode)) {
            if (auto got = read_binary_file(path.string())) {
                bytes = std::move(*got);
                read = true;
            }
        }
        std::string content;
        if (kind == Importable::Markdown) {
            if (read && is_valid_utf8(as_text(bytes)))
                content = as_text(bytes);
            entries.push_back({name, false, "md", std::move(content), {}});
        } else {
            if (read)
                content = base64_encode(as_text(bytes));
            entries.push_back({name, false, kind == Importable::Pdf ? "pdf" : "docx", std::move(content), {}});
        }
    }
    return entries;
}

} // namespace

// Only regular files hold content to read: a device such as /dev/zero never ends, and a pipe or socket
// waits for a writer. A folder keeps the system's own message for reading one.
Result<void> check_regular(const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return fail(system_message(EISDIR));
    if (!S_ISREG(status.st_mode))
        return fail(std::string(not_regular_text));
    return {};
}

Result<Bytes> read_binary_file(const std::string& path) {
    QUORVEL_TRY(check_path_text(path));
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return fail(system_message(errno));
    QUORVEL_TRY(check_regular(status));
    // Non-blocking and without taking a terminal, should the name have been replaced by such a file since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail(system_message(errno));
    auto opened_kind = ::fstat(fd, &status) == 0 ? check_regular(status) : Result<void>(fail(system_message(errno)));
    if (!opened_kind) {
        ::close(fd);
        return fail(std::move(opened_kind).error());
    }
    // One byte more than the file's size lets the read that finds the end go without growing the buffer.
    Bytes bytes(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const auto got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error_number = errno;
            ::close(fd);
            return fail(system_message(error_number));
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(used);
    return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
    auto bytes = QUORVEL_TRY(read_binary_file(path));
    if (!is_valid_utf8(as_text(bytes)))
        return fail(std::string(invalid_utf8_text));
    return std::string(as_text(bytes));
}

std::filesystem::path linked_destination(const std::filesystem::path& dest) {
    std::error_code error;
    if (!std::filesystem::is_symlink(dest, error))
        return dest;
    auto resolved = std::filesystem::weakly_canonical(dest, error);
    return error ? dest : resolved;
}

Result<void> write_text_file(const std::string& dest, const std::string& content) {
    QUORVEL_TRY(check_path_text(dest));
    QUORVEL_TRY(create_parent_folders(dest));
    return write_file_atomically(linked_destination(dest), content);
}

Result<void> export_tree(const std::string& dir, const std::vector<ExportFile>& files) {
    QUORVEL_TRY(check_path_text(dir));
    for (const auto& file : files) {
        std::string relative = file.rel_path;
        std::ranges::replace(relative, '\\', '/');
        const auto target = QUORVEL_TRY(join_checked(dir, relative));
        QUORVEL_TRY(create_parent_folders(target));
        QUORVEL_TRY(write_file_atomically(target, file.content));
    }
    return {};
}

Result<std::vector<MdTreeEntry>> read_md_tree(const std::string& dir) {
    QUORVEL_TRY(check_path_text(dir));
    std::vector<FolderIdentity> ancestors;
    struct stat status {};
    if (::stat(dir.c_str(), &status) == 0)
        ancestors.push_back({status.st_dev, status.st_ino});
    return list_md_tree(dir, ancestors);
}

} // namespace quorvel
