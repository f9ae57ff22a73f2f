/*
 * Encodes standard base64 through OpenSSL's EVP_EncodeBlock, and derives the unpadded URL-safe
 * form from that output by stripping padding and swapping two characters. Decoding base64url is
 * done by hand, six bits at a time.
 */
#include "base/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>

namespace quorvel {

namespace {

// Maps a base64url character to its value 0 to 63, and anything else to -1. That includes '+', '/'
// and '=', so the strict decoder refuses the standard alphabet and padding.
int base64url_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

} // namespace

std::string base64_encode(std::string_view bytes) {
    std::string encoded;
    // EVP_EncodeBlock takes an int length: long inputs go in chunks of whole three-byte groups.
    constexpr std::size_t chunk = 3 * 1024 * 1024;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    // The chunk is a multiple of three bytes, so only the last piece can produce '=' padding, and
    // concatenated chunks read as one encoding.
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
        const auto piece = bytes.substr(offset, chunk);
        const auto start = encoded.size();
        // Reserves four characters per started three-byte group, plus one for the NUL that
        // EVP_EncodeBlock writes; the resize after the call drops the NUL. Example: a 4-byte piece
        // gets 8 + 1 bytes and keeps 8.
        encoded.resize(start + (piece.size() + 2) / 3 * 4 + 1);
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data() + start),
                            reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
        encoded.resize(start + static_cast<std::size_t>(written));
    }
    return encoded;
}

std::string base64url_encode(std::string_view bytes) {
    std::string encoded = base64_encode(bytes);
    while (encoded.ends_with('='))
        encoded.pop_back();
    std::ranges::replace(encoded, '+', '-');
    std::ranges::replace(encoded, '/', '_');
    return encoded;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    // A single character left over cannot carry a whole byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = base64url_value(c);
        if (value < 0)
            return std::nullopt;
        // The buffer may keep stale high bits, but the 0xFF mask takes only the eight just below
        // `bits`.
        buffer = buffer << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    // Example: two characters give 12 bits, which is one byte and 4 leftover bits. Those leftover
    // bits must be zero, so each byte string has exactly one accepted encoding.
    if (bits > 0 && (buffer & ((1U << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

} // namespace quorvel
