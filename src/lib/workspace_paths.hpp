// The two checks that guard every name arriving from the web UI, and where a page's file lives.
#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <string_view>

namespace quorvel {

// Accepts a non-empty id of ASCII letters, digits and "-"; otherwise "invalid page id".
Result<void> check_page_id(std::string_view id);

// <workspace>/pages/<id>.json
std::filesystem::path page_path(const std::filesystem::path& workspace, std::string_view id);

// Joins a relative path below `base`, refusing "absolute paths are not allowed" and
// "invalid path component" (a root, "..", or a leading ".").
Result<std::filesystem::path> join_checked(const std::filesystem::path& base, std::string_view relative);

} // namespace quorvel
