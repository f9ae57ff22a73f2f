#include "lib/zip_names.hpp"

#include "lib/utf8.hpp"

#include <vector>

namespace quorvel {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive_prefix(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

} // namespace

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::optional<std::filesystem::path> enclosed_entry_path(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!name.empty() && is_separator(name.front()))
        return std::nullopt;
    if (has_drive_prefix(name))
        return std::nullopt;
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !is_separator(name[end]))
            ++end;
        const auto component = name.substr(start, end - start);
        if (component == "..") {
            if (components.empty())
                return std::nullopt;
            components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::filesystem::path relative;
    for (const auto component : components)
        relative /= std::filesystem::path(std::string(component));
    return relative;
}

bool names_folder_entry(std::string_view name) { return !name.empty() && is_separator(name.back()); }

} // namespace quorvel
