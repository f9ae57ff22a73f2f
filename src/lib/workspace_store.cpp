#include "lib/workspace_store.hpp"

#include "base/atomic_file.hpp"
#include "base/file_descriptor.hpp"
#include "base/folders.hpp"
#include "base/system.hpp"
#include "lib/data_url.hpp"
#include "lib/search_index.hpp"
#include "lib/user_files.hpp"
#include "lib/workspace_files.hpp"
#include "lib/workspace_paths.hpp"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

bool has_status(const std::filesystem::path& file) { return system::stat(file).has_value(); }

// A folder that does not exist yet counts as writable: making it says whether it is.
bool folder_is_writable(const std::filesystem::path& folder) {
    return !system::lstat(folder) || system::access(folder, W_OK).has_value();
}

std::filesystem::path manifest_path(const std::filesystem::path& workspace) { return workspace / "manifest.json"; }

// Removes the temporary files that writes killed before their rename left in `folder`; what cannot be
// removed stays.
void remove_stale_temporaries(const std::filesystem::path& folder) {
    const auto names = list_folder(folder);
    if (!names)
        return;
    for (const auto& name : *names) {
        if (!is_temporary_name(name))
            continue;
        const auto path = folder / name;
        if (const auto status = system::lstat(path); status && S_ISREG(status->st_mode))
            (void)system::unlink(path);
    }
}

} // namespace

Result<Manifest> open_workspace(const std::string& path) {
    QUORVEL_TRY(check_path_text(path));
    const std::filesystem::path workspace = path;
    // A workspace the user may only read opens to be read: what is missing cannot be made, and the index
    // stays closed (`index_state` says why).
    const bool writable = folder_is_writable(workspace);
    if (writable) {
        QUORVEL_TRY(create_folders(workspace / "pages"));
        // Commands run one at a time, so no write is under way here: what a killed save left is stale.
        for (const auto& folder : {workspace, workspace / "pages", workspace / "assets"})
            remove_stale_temporaries(folder);
        // The index is a cache of the page files: one that cannot be had now leaves the workspace open,
        // and `index_state` tells the web UI why.
        (void)open_index(workspace);
    }
    const auto file = manifest_path(workspace);
    // Only a manifest that cannot even be looked at counts as missing; one that is there but damaged is
    // reported every time and never replaced.
    if (!has_status(file)) {
        Manifest manifest;
        QUORVEL_TRY(write_file_atomically(file, manifest_to_pretty_json(manifest)));
        return manifest;
    }
    const auto text = QUORVEL_TRY(read_workspace_text(workspace, file));
    return manifest_from_json(text);
}

Result<void> save_manifest(const std::string& path, const Manifest& manifest) {
    QUORVEL_TRY(check_path_text(path));
    return write_file_atomically(manifest_path(path), manifest_to_pretty_json(manifest));
}

Result<std::string> read_page(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_path_text(path));
    QUORVEL_TRY(check_page_id(id));
    const auto file = page_path(path, id);
    if (!has_status(file))
        return std::string();
    return read_workspace_text(path, file);
}

Result<void> save_page(const std::string& path, const std::string& id, const std::string& content,
                       const std::string& title, const std::string& text, const std::vector<std::string>& links) {
    QUORVEL_TRY(check_path_text(path));
    QUORVEL_TRY(check_page_id(id));
    const std::filesystem::path workspace = path;
    QUORVEL_TRY(create_folders(workspace / "pages"));
    QUORVEL_TRY(write_file_atomically(page_path(workspace, id), content));
    // The page file is what the save keeps; an index that missed it is rebuilt from the page files.
    if (!index_page(workspace, id, title, text, links))
        note_index_missed(workspace);
    return {};
}

Result<void> delete_page(const std::string& path, const std::string& id) {
    QUORVEL_TRY(check_path_text(path));
    QUORVEL_TRY(check_page_id(id));
    const auto file = page_path(path, id);
    if (has_status(file))
        QUORVEL_TRY(system::unlink(file));
    if (!unindex_page(path, id))
        note_index_missed(path);
    return {};
}

Result<std::string> read_asset(const std::string& path, const std::string& rel) {
    QUORVEL_TRY(check_path_text(path));
    const auto file = QUORVEL_TRY(join_checked(path, rel));
    const auto bytes = QUORVEL_TRY(read_workspace_bytes(path, file));
    return data_url(file, as_text(bytes));
}

Result<std::string> import_cover(const std::string& path, const std::string& dest, const std::string& src) {
    QUORVEL_TRY(check_path_text(path));
    QUORVEL_TRY(check_path_text(src));
    const auto target = QUORVEL_TRY(join_checked(path, dest));
    QUORVEL_TRY(create_folders(target.parent_path()));
    // The source is read whole before the target is touched, so a failed read leaves an earlier cover as it was.
    const auto bytes = QUORVEL_TRY(read_binary_file(src));
    QUORVEL_TRY(write_file_atomically(target, as_text(bytes)));
    return dest;
}

} // namespace quorvel
