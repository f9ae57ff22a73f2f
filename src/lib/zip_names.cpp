/*
 * Turns archive entry names into relative paths by splitting on both slash kinds and resolving dot
 * components on a stack, refusing any name that could reach outside the extraction folder.
 */
#include "lib/zip_names.hpp"

#include "base/ascii.hpp"
#include "base/path_names.hpp"

#include <vector>

namespace quorvel {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive_prefix(std::string_view name) { return name.size() >= 2 && name[1] == ':' && is_ascii_letter(name[0]); }

} // namespace

std::optional<std::filesystem::path> enclosed_entry_path(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!name.empty() && is_separator(name.front()))
        return std::nullopt;
    if (has_drive_prefix(name))
        return std::nullopt;
    std::vector<std::string_view> components;
    for (const auto component : path_components(name, "/\\")) {
        // A ".." pops the last kept component and fails when none is left: "a/../b/./c" gives
        // "b/c", "a/.." gives an empty path, and "../x" gives nothing.
        if (component == "..") {
            if (components.empty())
                return std::nullopt;
            components.pop_back();
        } else if (component != ".") {
            components.push_back(component);
        }
    }
    std::filesystem::path relative;
    for (const auto component : components)
        relative /= std::filesystem::path(std::string(component));
    return relative;
}

bool names_folder_entry(std::string_view name) { return !name.empty() && is_separator(name.back()); }

} // namespace quorvel
