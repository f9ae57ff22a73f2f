#include "lib/user_files.hpp"

#include "base/ascii.hpp"
#include "base/atomic_file.hpp"
#include "base/base64.hpp"
#include "base/folders.hpp"
#include "base/path_names.hpp"
#include "base/system.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "base/whole_file.hpp"
#include "lib/workspace_paths.hpp"

#include <algorithm>
#include <sys/stat.h>

namespace quorvel {

namespace {

constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";
constexpr std::string_view tree_too_large_text = "the importable files below {} hold more than {} bytes together";

Result<void> create_parent_folders(const std::filesystem::path& file) {
    const auto parent = file.parent_path();
    if (parent.empty())
        return {};
    return create_folders(parent);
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

// What a listing has met so far: the folders it is inside, and the bytes of the files it has read.
struct TreeWalk {
    std::filesystem::path top;
    FolderTrail trail;
    std::uint64_t read_bytes = 0;
};

// Refuses a file that would take the listing past max_read_bytes, before it is read: one that is too
// large on its own names itself, the others the folder whose files together are too large.
Result<void> check_room(TreeWalk& walk, const std::filesystem::path& file, std::uint64_t size) {
    if (size > max_read_bytes)
        return fail(file_too_large_text(file, size, max_read_bytes));
    if (size > max_read_bytes - walk.read_bytes)
        return fail(fill(tree_too_large_text, {path_text(walk.top), std::to_string(max_read_bytes)}));
    walk.read_bytes += size;
    return {};
}

Result<std::vector<MdTreeEntry>> list_md_tree(const std::filesystem::path& dir, TreeWalk& walk) {
    std::vector<Listed> listed;
    for (const auto& raw : QUORVEL_TRY(list_folder(dir)))
        listed.push_back({lossy_utf8(raw), dir / raw});
    std::ranges::sort(listed, {}, &Listed::name);

    std::vector<MdTreeEntry> entries;
    for (const auto& [name, path] : listed) {
        const auto described = system::stat(path);
        if (!described)
            continue; // Vanished, or a link to nothing: the listing cannot describe it.
        const struct stat& status = *described;
        if (S_ISDIR(status.st_mode)) {
            // A link back to a folder above would list the same folders forever.
            QUORVEL_TRY(walk.trail.enter(path, status));
            auto children = list_md_tree(path, walk);
            walk.trail.leave();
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
            QUORVEL_TRY(check_room(walk, path, static_cast<std::uint64_t>(status.st_size)));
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

Result<Bytes> read_binary_file(const std::string& path) {
    QUORVEL_TRY(check_path_text(path));
    return read_file_bytes(path, max_read_bytes);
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
    TreeWalk walk{dir, {}, 0};
    if (const auto status = system::stat(dir))
        QUORVEL_TRY(walk.trail.enter(dir, *status));
    return list_md_tree(dir, walk);
}

} // namespace quorvel
