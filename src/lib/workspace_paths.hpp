// The two checks that guard every name arriving from the web UI, and where a page's file lives.
#pragma once

#include "base/result.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvel {

// Accepts a non-empty id of ASCII letters, digits and "-"; otherwise "invalid page id".
Result<void> check_page_id(std::string_view id);

// <workspace>/pages/<id>.json
std::filesystem::path page_path(const std::filesystem::path& workspace, std::string_view id);

// Refuses a path that holds a NUL byte ("path holds a NUL byte"): the system would read only the part
// before it, which names another file.
Result<void> check_path_text(std::string_view path);

// Joins a relative path below `base`, refusing "absolute paths are not allowed" and
// "invalid path component" (a root, "..", or a leading ".").
Result<std::filesystem::path> join_checked(const std::filesystem::path& base, std::string_view relative);

// The path with every link and "." or ".." resolved; none when some part of it does not exist.
std::optional<std::filesystem::path> resolved_path(const std::filesystem::path& path);

// Whether `resolved` (a resolved path) is `folder` (a resolved folder) or lies below it.
bool lies_within(const std::filesystem::path& resolved, const std::filesystem::path& folder);

// Refuses a file whose links lead outside the workspace folder ("link leads outside the workspace"); a
// file that does not exist passes, so that reading it reports the system's own message.
Result<void> check_within_workspace(const std::filesystem::path& workspace, const std::filesystem::path& file);

} // namespace quorvel
