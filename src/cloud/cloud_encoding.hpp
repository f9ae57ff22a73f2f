// Byte-level helpers of the cloud code: base64url, the URL and form encodings, SHA-256, UTF-8 counting and
// the system's cryptographic random source.
#pragma once

#include "lib/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cloud {

// base64url without padding (RFC 4648 section 5).
std::string base64url_encode(std::string_view bytes);

// Strict decoding: no padding, only the URL-safe alphabet, and the unused trailing bits must be zero.
std::optional<std::string> base64url_decode(std::string_view text);

// Every UTF-8 byte that is not an ASCII letter, digit, "-", ".", "_" or "~" becomes "%XX" (upper case).
std::string percent_encode(std::string_view text);

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+", the rest "%XX".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

// The raw 32-byte SHA-256 digest.
std::string sha256(std::string_view bytes);

// Lower-case hexadecimal, two digits per byte.
std::string hex_lower(std::string_view bytes);

// The number of Unicode scalar values of a UTF-8 text.
std::size_t count_characters(std::string_view utf8);

// The byte offset of the character with the given index (the size when the text is shorter).
std::size_t character_offset(std::string_view utf8, std::size_t index);

// Bytes from the operating system's cryptographic random source; fails with "os rng".
Result<std::string> random_bytes(std::size_t count);

} // namespace quorvel::cloud
