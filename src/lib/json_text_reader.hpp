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
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::size_t max_json_depth = 127;

// One value of a read document: 24 bytes whatever its kind, so that a large text stays small in memory.
// Strings, elements and members live in the document (`TextDocument`) and are reached through it.
struct TextValue {
    // Integers without fraction or exponent are Unsigned when they fit in 64 bits unsigned, Negative when
    // they fit in 64 bits signed; every other number is a Float.
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    // Byte offset of the value's first character in the text.
    std::size_t offset = 0;
    union {
        std::uint64_t unsigned_number = 0;
        std::int64_t negative_number;
        double float_number;
        // String, Array and Object: the document's index of the string or the container.
        std::size_t index;
    };
};

struct TextMember {
    // The document's index of the key's string.
    std::size_t key = 0;
    // Byte offset of the key's opening quotation mark.
    std::size_t key_offset = 0;
    TextValue value;
};

// The values of one text. A container's elements or members stand side by side in one list, sized
// exactly: the reader counts them on a first pass over the text and fills them on a second.
class TextDocument {
public:
    const TextValue& root() const { return m_root; }

    std::string_view string(const TextValue& value) const { return string_at(value.index); }
    std::string_view key(const TextMember& member) const { return string_at(member.key); }
    std::span<const TextValue> elements(const TextValue& value) const;
    std::span<const TextMember> members(const TextValue& value) const;
    // Byte offset of the closing bracket of an array or object.
    std::size_t end_offset(const TextValue& value) const { return m_containers[value.index].end_offset; }

private:
    friend class TextReader;

    struct Span {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct Container {
        Span children;
        std::size_t end_offset = 0;
    };

    std::string_view string_at(std::size_t index) const {
        const Span span = m_strings[index];
        return std::string_view(m_chars).substr(span.first, span.count);
    }

    TextValue m_root;
    std::string m_chars;
    std::vector<Span> m_strings;
    std::vector<Container> m_containers;
    std::vector<TextValue> m_elements;
    std::vector<TextMember> m_members;
};

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// Reads one JSON value that fills the whole text (whitespace around it allowed). Errors end with
// " at line L column C".
Result<TextDocument> read_json_text(std::string_view text);

TextPosition text_position(std::string_view text, std::size_t offset);

// `message` followed by " at line L column C" for the offset.
std::string error_at(std::string_view text, std::size_t offset, std::string_view message);

} // namespace quorvel
