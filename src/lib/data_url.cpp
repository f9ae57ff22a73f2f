#include "lib/data_url.hpp"

#include "base/ascii.hpp"
#include "base/base64.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvel {

namespace {

constexpr std::string_view png_type = "image/png";
constexpr std::string_view other_type = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types_by_extension = {{
    {"png", png_type},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
}};

} // namespace

std::string_view mime_type_for(const std::filesystem::path& file) {
    const auto name = file.filename().string();
    const auto dot = name.rfind('.');
    // ".hidden" has no extension, like a name without any dot.
    if (dot == std::string::npos || dot == 0)
        return png_type;
    auto extension = name.substr(dot + 1);
    if (!is_valid_utf8(extension))
        return png_type;
    // Every extension of the table is ASCII, so ASCII lower-casing decides as well as the full mapping.
    std::ranges::transform(extension, extension.begin(), ascii_lower);
    for (const auto& [known, type] : types_by_extension)
        if (extension == known)
            return type;
    return other_type; // The empty extension of a name ending in "." included.
}

std::string data_url(const std::filesystem::path& file, std::string_view bytes) {
    std::string url = "data:";
    url += mime_type_for(file);
    url += ";base64,";
    url += base64_encode(bytes);
    return url;
}

} // namespace quorvel
