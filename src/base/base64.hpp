// base64 in its two alphabets (RFC 4648 sections 4 and 5).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Standard base64 with padding and without line breaks.
std::string base64_encode(std::string_view bytes);

// base64url without padding.
std::string base64url_encode(std::string_view bytes);

// Strict base64url decoding: no padding, only the URL-safe alphabet, and the unused trailing bits must be
// zero.
std::optional<std::string> base64url_decode(std::string_view text);

} // namespace quorvel
