/*
 * Implements the byte-level encoders and UTF-8 helpers. One escape routine serves both URL
 * percent-encoding and form encoding; they differ only in which punctuation stays and how a space
 * is written. The character functions count on UTF-8 continuation bytes having the bit pattern
 * 10xxxxxx.
 */
#include "cloud/cloud_encoding.hpp"

#include "base/ascii.hpp"
#include "base/system.hpp"

namespace quorvel::cloud {

namespace {

constexpr std::string_view hex_upper = "0123456789ABCDEF";

void append_percent(std::string& out, unsigned char byte) {
    out += '%';
    // High nibble first: byte 0x2F gives hex_upper[2] and hex_upper[15], so "%2F".
    out += hex_upper[byte >> 4];
    out += hex_upper[byte & 0x0F];
}

enum class Space { Percent, Plus };

// Letters, digits and `kept` stay; a space becomes "+" where `space` says so; every other byte "%XX".
std::string escape(std::string_view text, std::string_view kept, Space space) {
    std::string out;
    for (const char c : text) {
        // The unsigned value feeds append_percent, so a byte such as 0xC3 splits into 12 and 3
        // instead of a negative index.
        const auto byte = static_cast<unsigned char>(c);
        if (is_ascii_alnum(c) || kept.find(c) != std::string_view::npos)
            out += c;
        else if (byte == ' ' && space == Space::Plus)
            out += '+';
        else
            append_percent(out, byte);
    }
    return out;
}

std::string form_component(std::string_view text) { return escape(text, "*-._", Space::Plus); }

} // namespace

std::string percent_encode(std::string_view text) { return escape(text, "-._~", Space::Percent); }

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        // The "&" goes only between pairs: [("a","1"),("b","x y")] gives "a=1&b=x+y", and an empty
        // list gives an empty string.
        if (!out.empty())
            out += '&';
        out += form_component(key);
        out += '=';
        out += form_component(value);
    }
    return out;
}

std::string hex_lower(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

std::size_t count_characters(std::string_view utf8) {
    std::size_t count = 0;
    // Only bytes that are not continuation bytes count: "é" is C3 A9, only C3 counts, so "aé"
    // gives 2.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::size_t character_offset(std::string_view utf8, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t offset = 0; offset < utf8.size(); ++offset) {
        if ((static_cast<unsigned char>(utf8[offset]) & 0xC0) != 0x80) {
            // For "aé", index 1 gives offset 1 and index 2 gives 3, the size, because no further
            // lead byte exists.
            if (seen == index)
                return offset;
            ++seen;
        }
    }
    return utf8.size();
}

Result<std::string> random_bytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so the loop fills on from the first unfilled
    // offset; a count of zero makes no call.
    while (filled < count) {
        const auto got = system::getrandom(std::span(out.data() + filled, count - filled));
        if (!got)
            return fail("os rng");
        filled += *got;
    }
    return out;
}

} // namespace quorvel::cloud
