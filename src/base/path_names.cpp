/*
 * Converts paths to UTF-8 text and splits them into components. The components are views into the
 * caller's string, valid only while that string lives.
 */
#include "base/path_names.hpp"

#include "base/utf8.hpp"

#include <algorithm>

namespace quorvel {

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::vector<std::string_view> path_components(std::string_view path, std::string_view separators) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // Runs once past the last separator so the final component is taken. For "a//b/" the starts
    // are 0, 2, 3 and 5, giving "a" and "b".
    while (start <= path.size()) {
        const auto end = std::min(path.find_first_of(separators, start), path.size());
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string_view last_path_component(std::string_view path) {
    const auto components = path_components(path);
    const auto last = std::ranges::find_if(components.rbegin(), components.rend(),
                                           [](std::string_view component) { return component != "."; });
    return last == components.rend() ? std::string_view() : *last;
}

} // namespace quorvel
