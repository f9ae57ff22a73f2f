// SHA-256 over OpenSSL.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The raw 32-byte SHA-256 digest.
std::string sha256(std::string_view bytes);

} // namespace quorvel
