// Checking and repairing UTF-8: the well-formed sequences are those of the Unicode standard (no overlong
// forms, no surrogates, nothing above U+10FFFF), and repair replaces each maximal ill-formed subpart by
// one U+FFFD, as the standard recommends and as the WHATWG decoder does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

struct Utf8Sequence {
    // The bytes of the sequence when it is well-formed; otherwise those of its maximal ill-formed
    // subpart, which is at least one byte.
    std::size_t length = 0;
    bool well_formed = false;
};

// The sequence that starts at `at`, which must lie inside `bytes`.
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `bytes` with every maximal ill-formed subpart replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

} // namespace quorvel
