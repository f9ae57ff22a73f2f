// Byte-level helpers of the cloud code: the URL and form encodings, UTF-8 counting and the
// system's cryptographic random source (base64url and SHA-256 are in base/).
#pragma once

#include "base/base64.hpp"
#include "base/digest.hpp"
#include "base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cloud {

// Every UTF-8 byte that is not an ASCII letter, digit, "-", ".", "_" or "~" becomes "%XX" (upper case).
std::string percent_encode(std::string_view text);

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+", the rest "%XX".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

// Lower-case hexadecimal, two digits per byte.
std::string hex_lower(std::string_view bytes);

// The number of Unicode scalar values of a UTF-8 text.
std::size_t count_characters(std::string_view utf8);

// The byte offset of the character with the given index (the size when the text is shorter).
std::size_t character_offset(std::string_view utf8, std::size_t index);

// Bytes from the operating system's cryptographic random source; fails with "os rng".
Result<std::string> random_bytes(std::size_t count);

} // namespace quorvel::cloud
