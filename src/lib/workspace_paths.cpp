/*
 * Checks names and paths that arrive as text, and places page files within a workspace folder.
 * Page ids and relative paths are judged only on their text. resolved_path and lies_within compare
 * real, link-free paths, which lets check_within_workspace refuse files whose links lead out.
 * Every refusal is a Result carrying one of the fixed messages below.
 */
#include "lib/workspace_paths.hpp"

#include "base/ascii.hpp"
#include "base/path_names.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

namespace {

constexpr std::string_view invalid_page_id_text = "invalid page id";
constexpr std::string_view absolute_path_text = "absolute paths are not allowed";
constexpr std::string_view invalid_component_text = "invalid path component";
constexpr std::string_view nul_in_path_text = "path holds a NUL byte";
constexpr std::string_view outside_workspace_text = "link leads outside the workspace";

// A checked id holds no "/", "." or NUL, so page_path with it always names a file directly inside
// "pages".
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

// The id is used as given, so it must already have passed check_page_id; for example, id "a-1"
// gives <workspace>/pages/a-1.json.
std::filesystem::path page_path(const std::filesystem::path& workspace, std::string_view id) {
    return workspace / "pages" / (std::string(id) + ".json");
}

Result<void> check_path_text(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return fail(std::string(nul_in_path_text));
    return {};
}

Result<std::filesystem::path> join_checked(const std::filesystem::path& base, std::string_view relative) {
    QUORVEL_TRY(check_path_text(relative));
    // On Linux only "/" separates components, and a leading one is the only way to be absolute.
    if (relative.starts_with('/'))
        return fail(std::string(absolute_path_text));

    std::filesystem::path joined = base;
    bool first = true;
    // "covers/./a.png" skips its "." and gives base/covers/a.png, while "./a.png" and "a/../b" are
    // refused; "first" turns false only after a real component has been appended.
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

std::optional<std::filesystem::path> resolved_path(const std::filesystem::path& path) {
    // realpath with a null buffer allocates its result, and the unique_ptr passes it to std::free
    // on every return.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::filesystem::path(resolved.get());
}

bool lies_within(const std::filesystem::path& resolved, const std::filesystem::path& folder) {
    const std::string& inner = resolved.native();
    const std::string& outer = folder.native();
    if (!inner.starts_with(outer))
        return false;
    // A prefix match alone is not enough: "/srv/w" is a prefix of "/srv/wx/a", so the character
    // after the prefix must be "/" (here inner[6] is "x", so the answer is false); a folder ending
    // in "/", such as the root, already holds its own boundary.
    return inner.size() == outer.size() || outer.ends_with('/') || inner[outer.size()] == '/';
}

Result<void> check_within_workspace(const std::filesystem::path& workspace, const std::filesystem::path& file) {
    const auto target = resolved_path(file);
    if (!target)
        return {};
    // A workspace that cannot be resolved leaves nothing to compare the file against, so the file
    // is refused.
    const auto folder = resolved_path(workspace);
    if (!folder || !lies_within(*target, *folder))
        return fail(std::string(outside_workspace_text));
    return {};
}

} // namespace quorvel
