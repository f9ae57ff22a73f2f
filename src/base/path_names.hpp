// Paths as text: their bytes as UTF-8, and their components.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The path's bytes as UTF-8 text, ill-formed parts replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The components of `path` between any of the `separators`, in order; empty components (doubled,
// leading or trailing separators) are left out.
std::vector<std::string_view> path_components(std::string_view path, std::string_view separators = "/");

// The last component of a "/"-separated path that is not "." (empty when there is none). ".." is kept,
// for the caller to refuse.
std::string_view last_path_component(std::string_view path);

} // namespace quorvel
