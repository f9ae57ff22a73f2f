/*
 * Classifies UTF-8 one sequence at a time: utf8_sequence_at uses the lead byte to choose a length
 * and the allowed range of the second byte. is_valid_utf8 and lossy_utf8 both walk the text by the
 * lengths it returns, stopping or substituting at ill-formed parts.
 */
#include "base/utf8.hpp"

namespace quorvel {

namespace {

// U+FFFD as its three UTF-8 bytes.
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

} // namespace

Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {1, true};
    std::size_t length = 0;
    // The second byte's range is what excludes overlong forms, surrogates and values above U+10FFFF.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the final
    // branch, along with continuation bytes and leads from 0xF5.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            second_low = 0xA0;
        else if (lead == 0xED)
            second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            second_low = 0x90;
        else if (lead == 0xF4)
            second_high = 0x8F;
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A sequence cut off by the end counts only its bytes so far, so "\xE2\x82" at the end
        // gives {2, false}.
        if (at + i >= bytes.size())
            return {i, false};
        const unsigned char next = byte(at + i);
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        // For "\xE0\x80", 0x80 is below 0xA0, so the result is {1, false}: only the lead is
        // replaced, and 0x80 becomes its own ill-formed part.
        if (next < low || next > high)
            return {i, false};
    }
    return {length, true};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence sequence = utf8_sequence_at(text, at);
        if (!sequence.well_formed)
            return false;
        // Ill-formed lengths are at least 1, so the loop always advances.
        at += sequence.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Sequence sequence = utf8_sequence_at(bytes, at);
        if (sequence.well_formed)
            out.append(bytes.substr(at, sequence.length));
        else
            out.append(replacement_character);
        at += sequence.length;
    }
    return out;
}

} // namespace quorvel
