/*
 * Hashes the bytes in one OpenSSL SHA256 call and returns the digest as 32 binary bytes, not hex.
 */
#include "base/digest.hpp"

#include <openssl/sha.h>

#include <array>

namespace quorvel {

std::string sha256(std::string_view bytes) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

} // namespace quorvel
