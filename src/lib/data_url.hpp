// Files handed to the web UI inline, as "data:" URLs with base64 content and a MIME type by extension.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// The MIME type for a file name's extension (lower-cased): png, jpg/jpeg, gif, webp and svg images;
// a name without an extension, or whose extension is not valid text, counts as png; anything else is
// "application/octet-stream".
std::string_view mime_type_for(const std::filesystem::path& file);

// "data:" + the MIME type for `file` + ";base64," + the bytes in base64.
std::string data_url(const std::filesystem::path& file, std::string_view bytes);

} // namespace quorvel
