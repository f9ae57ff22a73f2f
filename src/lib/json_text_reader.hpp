// A strict JSON reader over text (RFC 8259) that keeps what general JSON libraries throw away: members in
// the order they stand in the text (duplicates included) and the offset of every value, so that the
// record readers can report the first faulty member in text order, duplicate keys, and a line and column
// on every error.
//
// Positions: lines are counted from 1 and end at "\n"; columns are counted from 1 in characters (Unicode
// code points: every byte that is not a UTF-8 continuation byte starts one), so a title with umlauts
// does not shift the column an editor shows. A position names the character where the fault was found;
// the end of the text is the column after its last character.
//
// Nesting deeper than `max_json_depth` arrays and objects fails with "recursion limit exceeded" at the
// bracket that goes too deep, so nothing built on this reader recurses without bound.
#pragma once

#include "base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::size_t max_json_depth = 127;

struct TextMember;

struct TextValue {
    // Integers without fraction or exponent are Unsigned when they fit in 64 bits unsigned, Negative when
    // they fit in 64 bits signed; every other number is a Float.
    enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

    Kind kind = Kind::Null;
    // Byte offset of the value's first character in the text.
    std::size_t offset = 0;
    // Byte offset of the closing bracket of an array or object.
    std::size_t end_offset = 0;
    bool boolean = false;
    std::uint64_t unsigned_number = 0;
    std::int64_t negative_number = 0;
    double float_number = 0;
    std::string text;
    std::vector<TextValue> elements;
    std::vector<TextMember> members;
};

struct TextMember {
    std::string key;
    // Byte offset of the key's opening quotation mark.
    std::size_t key_offset = 0;
    TextValue value;
};

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// Reads one JSON value that fills the whole text (whitespace around it allowed). Errors end with
// " at line L column C".
Result<TextValue> read_json_text(std::string_view text);

TextPosition text_position(std::string_view text, std::size_t offset);

// `message` followed by " at line L column C" for the offset.
std::string error_at(std::string_view text, std::size_t offset, std::string_view message);

} // namespace quorvel
