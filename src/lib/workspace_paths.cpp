#include "lib/workspace_paths.hpp"

#include "base/ascii.hpp"
#include "base/path_names.hpp"

#include <string>
#include <vector>

namespace quorvel {

namespace {

constexpr std::string_view invalid_page_id_text = "invalid page id";
constexpr std::string_view absolute_path_text = "absolute paths are not allowed";
constexpr std::string_view invalid_component_text = "invalid path component";

bool is_page_id_char(char c) { return is_ascii_alnum(c) || c == '-'; }

} // namespace

Result<void> check_page_id(std::string_view id) {
    if (id.empty())
        return fail(std::string(invalid_page_id_text));
    for (const char c : id)
        if (!is_page_id_char(c))
            return fail(std::string(invalid_page_id_text));
    return {};
}

std::filesystem::path page_path(const std::filesystem::path& workspace, std::string_view id) {
    return workspace / "pages" / (std::string(id) + ".json");
}

Result<std::filesystem::path> join_checked(const std::filesystem::path& base, std::string_view relative) {
    // On Linux only "/" separates components, and a leading one is the only way to be absolute.
    if (relative.starts_with('/'))
        return fail(std::string(absolute_path_text));

    std::filesystem::path joined = base;
    bool first = true;
    for (const auto component : path_components(relative)) {
        // "." is harmless inside a path, but a path that starts with it does not name a plain file below
        // the base, so it is refused like "..".
        if (component == ".") {
            if (first)
                return fail(std::string(invalid_component_text));
            continue;
        }
        if (component == "..")
            return fail(std::string(invalid_component_text));
        joined /= std::filesystem::path(std::string(component));
        first = false;
    }
    return joined;
}

} // namespace quorvel
