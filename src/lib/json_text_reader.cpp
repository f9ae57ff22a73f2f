/*
 * Parses JSON text into a TextDocument of flat lists by running the same recursive-descent
 * TextReader twice. The counting pass has no document: it checks the text and records each
 * container's child count, plus the number of strings and their decoded bytes. The building pass
 * reserves every list at those totals and fills it. Both passes meet containers and strings in the
 * same order, so an index assigned while counting matches the one filled while building. Every
 * failure goes through error_at, which turns a byte offset into a line and a character column via
 * text_position.
 */
#include "lib/json_text_reader.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace quorvel {

namespace {

namespace text {
// Error texts; each reaches the caller through fail_at with " at line L column C" appended.
constexpr std::string_view eof_in_string = "EOF while parsing a string";
constexpr std::string_view eof_in_list = "EOF while parsing a list";
constexpr std::string_view eof_in_object = "EOF while parsing an object";
constexpr std::string_view eof_in_value = "EOF while parsing a value";
constexpr std::string_view expected_colon = "expected `:`";
constexpr std::string_view expected_list_comma = "expected `,` or `]`";
constexpr std::string_view expected_object_comma = "expected `,` or `}`";
constexpr std::string_view expected_ident = "expected ident";
constexpr std::string_view expected_value = "expected value";
constexpr std::string_view key_must_be_string = "key must be a string";
constexpr std::string_view invalid_escape = "invalid escape";
constexpr std::string_view invalid_number = "invalid number";
constexpr std::string_view number_out_of_range = "number out of range";
constexpr std::string_view control_character = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view lone_leading_surrogate = "lone leading surrogate in hex escape";
constexpr std::string_view invalid_code_point = "invalid unicode code point";
constexpr std::string_view trailing_comma = "trailing comma";
constexpr std::string_view trailing_characters = "trailing characters";
constexpr std::string_view recursion_limit = "recursion limit exceeded";
} // namespace text

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Encodes a code point as one to four UTF-8 bytes, chosen by its range. Example: 0xE9 is below
// 0x800, so it becomes 0xC0|0x03 = 0xC3 and 0x80|0x29 = 0xA9. Callers pass only non-surrogate
// values up to 0x10FFFF, which parse_unicode_escape ensures.
void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// Decimal text to double without regard to the process locale (the GTK layer may switch LC_NUMERIC to
// one whose decimal separator is a comma).
double parse_double(const std::string& token, bool& overflow) {
    // Created once, on first call, and kept for the process; the C locale always uses '.' as the
    // decimal separator.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    errno = 0;
    const double value = strtod_l(token.c_str(), nullptr, c_locale);
    // ERANGE with an infinite result is overflow. On underflow strtod also sets ERANGE but returns
    // a tiny or zero value, which is accepted. Example: "1e400" fails, while "1e-400" reads as a
    // number near zero.
    overflow = errno == ERANGE && std::isinf(value);
    return value;
}

} // namespace

// Reads a text in two passes. The first checks it and counts the children of every container, in the
// order the containers open, and the strings and their bytes; the second, over a text known to be
// sound, puts every value into lists reserved at their exact size, so no list grows by doubling.
class TextReader {
public:
    static Result<TextDocument> read(std::string_view text) {
        TextReader counting(text, nullptr);
        QUORVEL_TRY(counting.parse_document());
        TextDocument document;
        // Exact totals from the counting pass, so the resizes and push_backs of the building pass
        // stay within capacity.
        document.m_chars.reserve(counting.m_chars_total);
        document.m_strings.reserve(counting.m_strings_total);
        document.m_containers.reserve(counting.m_counts.size());
        document.m_elements.reserve(counting.m_elements_total);
        document.m_members.reserve(counting.m_members_total);
        TextReader building(text, &document);
        // open_container reads each moved count as the number of slots to reserve, then resets it
        // to zero to count placements.
        building.m_counts = std::move(counting.m_counts);
        // The text already passed the counting pass, so this pass takes the same path; its top
        // value becomes the document's root.
        document.m_root = QUORVEL_TRY(building.parse_document());
        return document;
    }

private:
    TextReader(std::string_view text, TextDocument* document) : m_text(text), m_document(document) {}

    // Whitespace may surround the single value; any other byte after it fails at that byte.
    Result<TextValue> parse_document() {
        skip_whitespace();
        TextValue value = QUORVEL_TRY(parse_value(0));
        skip_whitespace();
        if (m_at != m_text.size())
            return fail_here(text::trailing_characters);
        return value;
    }

    bool building() const { return m_document != nullptr; }

    // Opens a container: while counting, a new count; while building, its children's place.
    std::size_t open_container(bool object) {
        // Containers are numbered in opening order in both passes, so the index selects the count
        // recorded for the same bracket.
        const std::size_t index = m_opened++;
        if (!building()) {
            m_counts.push_back(0);
            return index;
        }
        std::size_t& size = m_counts[index];
        TextDocument::Container container;
        // The children get a contiguous range at the end of the list, reserved before any nested
        // container opens, so nested children land after it. Example: in [[1],2] the outer array
        // gets elements 0–1 and the inner one element 2.
        container.children.first = object ? m_document->m_members.size() : m_document->m_elements.size();
        container.children.count = size;
        if (object)
            m_document->m_members.resize(container.children.first + size);
        else
            m_document->m_elements.resize(container.children.first + size);
        m_document->m_containers.push_back(container);
        // From here the entry counts how many children add_child has placed.
        size = 0;
        return index;
    }

    // A child of a container: `list` is the document's list of elements or of members, `total` its count
    // while counting.
    template <typename Item>
    void add_child(std::vector<Item> TextDocument::*list, std::size_t& total, std::size_t container, Item item) {
        // Counting only tallies the child for its container and for the list's total.
        if (!building()) {
            ++m_counts[container];
            ++total;
            return;
        }
        // Writes into the slot after those already placed; the slot exists because open_container
        // resized the list.
        const TextDocument::Container& place = m_document->m_containers[container];
        (m_document->*list)[place.children.first + m_counts[container]++] = item;
    }

    TextValue close_container(TextValue value, std::size_t container) {
        // Arrays and objects reach their container by index. end_offset records the closing
        // bracket's offset, and m_at then moves past that bracket.
        value.index = container;
        if (building())
            m_document->m_containers[container].end_offset = m_at;
        ++m_at;
        return value;
    }

private:
    Error fail_at(std::size_t offset, std::string_view message) const {
        return fail(error_at(m_text, offset, message));
    }
    Error fail_here(std::string_view message) const { return fail_at(m_at, message); }

    bool at_end() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }

    // Only the four JSON whitespace bytes are skipped; other spaces, such as non-breaking ones,
    // are not.
    void skip_whitespace() {
        while (!at_end()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    // Chooses by the first byte. Containers sit one level deeper than depth, so a top-level array
    // or object has depth 1 and the 128th nested bracket fails.
    Result<TextValue> parse_value(std::size_t depth) {
        if (at_end())
            return fail_here(text::eof_in_value);
        switch (peek()) {
        case '{': return parse_object(depth + 1);
        case '[': return parse_array(depth + 1);
        case '"': {
            TextValue value;
            value.kind = TextValue::Kind::String;
            value.offset = m_at;
            value.index = QUORVEL_TRY(parse_string());
            return value;
        }
        case 't': return parse_literal("true", TextValue::Kind::Boolean, true);
        case 'f': return parse_literal("false", TextValue::Kind::Boolean, false);
        case 'n': return parse_literal("null", TextValue::Kind::Null, false);
        default:
            // Only '-' or a digit starts a number, so "+1" and ".5" fail with expected value.
            if (peek() == '-' || is_digit(peek()))
                return parse_number();
            return fail_here(text::expected_value);
        }
    }

    // Checks the word byte by byte. A text that ends inside the word fails as EOF; a differing
    // byte fails at that byte. Example: "nul" fails with EOF, "nulx" with expected ident at the x.
    // Null values keep boolean false.
    Result<TextValue> parse_literal(std::string_view word, TextValue::Kind kind, bool boolean) {
        TextValue value;
        value.kind = kind;
        value.boolean = boolean;
        value.offset = m_at;
        for (const char expected : word) {
            if (at_end())
                return fail_here(text::eof_in_value);
            if (peek() != expected)
                return fail_here(text::expected_ident);
            ++m_at;
        }
        return value;
    }

    Result<TextValue> parse_array(std::size_t depth) {
        TextValue value;
        value.kind = TextValue::Kind::Array;
        value.offset = m_at;
        // The error points at the bracket that goes too deep.
        if (depth > max_json_depth)
            return fail_here(text::recursion_limit);
        const std::size_t container = open_container(false);
        ++m_at;
        skip_whitespace();
        if (at_end())
            return fail_here(text::eof_in_list);
        // An empty array closes at once with no children.
        if (peek() == ']')
            return close_container(value, container);
        while (true) {
            // The element is finished, nested containers included, before it is placed.
            add_child(&TextDocument::m_elements, m_elements_total, container, QUORVEL_TRY(parse_value(depth)));
            skip_whitespace();
            if (at_end())
                return fail_here(text::eof_in_list);
            if (peek() == ']')
                return close_container(value, container);
            if (peek() != ',')
                return fail_here(text::expected_list_comma);
            ++m_at;
            skip_whitespace();
            // A comma followed by end of text falls through to parse_value, which reports EOF
            // while parsing a value.
            if (!at_end() && peek() == ']')
                return fail_here(text::trailing_comma);
        }
    }

    Result<TextValue> parse_object(std::size_t depth) {
        TextValue value;
        value.kind = TextValue::Kind::Object;
        value.offset = m_at;
        if (depth > max_json_depth)
            return fail_here(text::recursion_limit);
        const std::size_t container = open_container(true);
        ++m_at;
        skip_whitespace();
        if (at_end())
            return fail_here(text::eof_in_object);
        if (peek() == '}')
            return close_container(value, container);
        while (true) {
            // Also reached for the first member, so "{1:2}" fails with key must be a string.
            if (peek() != '"')
                return fail_here(text::key_must_be_string);
            TextMember member;
            member.key_offset = m_at;
            // Keys are stored as strings like values, so duplicate keys each keep their own member
            // in text order.
            member.key = QUORVEL_TRY(parse_string());
            skip_whitespace();
            if (at_end())
                return fail_here(text::eof_in_object);
            if (peek() != ':')
                return fail_here(text::expected_colon);
            ++m_at;
            skip_whitespace();
            member.value = QUORVEL_TRY(parse_value(depth));
            // The member is placed only after its value, nested containers included, is finished.
            add_child(&TextDocument::m_members, m_members_total, container, member);
            skip_whitespace();
            if (at_end())
                return fail_here(text::eof_in_object);
            if (peek() == '}')
                return close_container(value, container);
            if (peek() != ',')
                return fail_here(text::expected_object_comma);
            ++m_at;
            skip_whitespace();
            // Unlike arrays, end of text after a comma reports EOF while parsing an object.
            if (at_end())
                return fail_here(text::eof_in_object);
            if (peek() == '}')
                return fail_here(text::trailing_comma);
        }
    }

    // Reads four hexadecimal digits after "\u".
    Result<std::uint32_t> parse_hex4() {
        // Accumulates the digits most significant first; example: "00e9" gives 0xE9. A non-hex
        // digit fails at that digit.
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end())
                return fail_here(text::eof_in_string);
            const int digit = hex_value(peek());
            if (digit < 0)
                return fail_here(text::invalid_escape);
            code = code * 16 + static_cast<std::uint32_t>(digit);
            ++m_at;
        }
        return code;
    }

    // At "\u": appends the escaped character, joining a surrogate pair.
    Result<void> parse_unicode_escape(std::string& out) {
        // escape_start keeps the backslash's offset, so surrogate errors point at the start of the
        // escape rather than where the fault was found.
        const std::size_t escape_start = m_at;
        m_at += 2;
        const std::uint32_t first = QUORVEL_TRY(parse_hex4());
        // A trailing surrogate with no leading one before it is rejected.
        if (first >= 0xDC00 && first <= 0xDFFF)
            return fail_at(escape_start, text::invalid_code_point);
        if (first < 0xD800 || first > 0xDBFF) {
            append_utf8(out, first);
            return {};
        }
        if (at_end())
            return fail_here(text::eof_in_string);
        if (peek() != '\\')
            return fail_at(escape_start, text::lone_leading_surrogate);
        if (m_at + 1 >= m_text.size())
            return fail_at(m_text.size(), text::eof_in_string);
        if (m_text[m_at + 1] != 'u')
            return fail_at(escape_start, text::lone_leading_surrogate);
        m_at += 2;
        const std::uint32_t second = QUORVEL_TRY(parse_hex4());
        if (second < 0xDC00 || second > 0xDFFF)
            return fail_at(escape_start, text::lone_leading_surrogate);
        append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        return {};
    }

    // At the opening quotation mark; leaves the position after the closing one. Returns the string's
    // index in the document.
    Result<std::size_t> parse_string() {
        // While counting, decoded text goes to m_scratch, which is cleared after each string, so
        // it holds at most one string at a time. While building, it goes straight into the
        // document's shared character buffer.
        std::string& out = building() ? m_document->m_chars : m_scratch;
        const std::size_t first = out.size();
        ++m_at;
        while (true) {
            // Copies runs of plain ASCII in one step. Quotes, backslashes, control bytes and
            // non-ASCII bytes end the run for the checks below.
            const std::size_t run_start = m_at;
            while (!at_end()) {
                const auto c = static_cast<unsigned char>(peek());
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++m_at;
            }
            out.append(m_text.substr(run_start, m_at - run_start));
            if (at_end())
                return fail_here(text::eof_in_string);
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_at;
                return finish_string(out, first);
            }
            if (c < 0x20)
                return fail_here(text::control_character);
            if (c >= 0x80) {
                // Raw non-ASCII bytes must form one well-formed UTF-8 sequence and are copied
                // unchanged.
                const Utf8Sequence sequence = utf8_sequence_at(m_text, m_at);
                if (!sequence.well_formed)
                    return fail_here(text::invalid_code_point);
                out.append(m_text.substr(m_at, sequence.length));
                m_at += sequence.length;
                continue;
            }
            // A backslash.
            if (m_at + 1 >= m_text.size())
                return fail_at(m_text.size(), text::eof_in_string);
            switch (m_text[m_at + 1]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            // parse_unicode_escape advances past the whole escape itself, hence continue rather
            // than the shared step of two.
            case 'u': QUORVEL_TRY(parse_unicode_escape(out)); continue;
            // Fails at the letter after the backslash.
            default: return fail_at(m_at + 1, text::invalid_escape);
            }
            m_at += 2;
        }
    }

    // The decoded size, after escapes, is what the building pass will append, so m_chars_total
    // reserves exactly. Counting returns the same sequential index that building assigns later.
    std::size_t finish_string(std::string& out, std::size_t first) {
        const std::size_t size = out.size() - first;
        if (building()) {
            m_document->m_strings.push_back({first, size});
            return m_document->m_strings.size() - 1;
        }
        out.clear();
        m_chars_total += size;
        return m_strings_total++;
    }

    // Digits of an integer part, fraction or exponent: at least one is required.
    Result<void> parse_digits() {
        if (at_end())
            return fail_here(text::eof_in_value);
        if (!is_digit(peek()))
            return fail_here(text::invalid_number);
        while (!at_end() && is_digit(peek()))
            ++m_at;
        return {};
    }

    Result<TextValue> parse_number() {
        TextValue value;
        value.offset = m_at;
        const bool negative = peek() == '-';
        if (negative)
            ++m_at;
        // A leading zero must stand alone: "0" and "0.5" pass, "01" fails at the 1.
        if (!at_end() && peek() == '0') {
            ++m_at;
            if (!at_end() && is_digit(peek()))
                return fail_here(text::invalid_number);
        } else {
            QUORVEL_TRY(parse_digits());
        }
        bool integral = true;
        if (!at_end() && peek() == '.') {
            integral = false;
            ++m_at;
            QUORVEL_TRY(parse_digits());
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            ++m_at;
            if (!at_end() && (peek() == '+' || peek() == '-'))
                ++m_at;
            QUORVEL_TRY(parse_digits());
        }
        // The token includes the sign, which the signed from_chars accepts.
        const std::string_view token = m_text.substr(value.offset, m_at - value.offset);
        if (integral) {
            if (!negative) {
                // Values beyond 2^64 − 1 make from_chars report out of range, and the number falls
                // through to the floating-point reading. Example: 18446744073709551616 becomes a
                // Float.
                const auto [end, error] =
                    std::from_chars(token.data(), token.data() + token.size(), value.unsigned_number);
                if (error == std::errc{}) {
                    value.kind = TextValue::Kind::Unsigned;
                    return value;
                }
            } else {
                const auto [end, error] =
                    std::from_chars(token.data(), token.data() + token.size(), value.negative_number);
                if (error == std::errc{}) {
                    // "-0" is the integer zero.
                    value.kind = value.negative_number == 0 ? TextValue::Kind::Unsigned : TextValue::Kind::Negative;
                    return value;
                }
            }
        }
        // Fractions, exponents and integers beyond 64 bits are floating-point numbers.
        bool overflow = false;
        // Copied into a std::string because strtod_l reads a null-terminated string.
        value.float_number = parse_double(std::string(token), overflow);
        // Only overflow fails, and the error points at the number's first byte.
        if (overflow)
            return fail_at(value.offset, text::number_out_of_range);
        value.kind = TextValue::Kind::Float;
        return value;
    }

    std::string_view m_text;
    // Byte offset of the next unread character.
    std::size_t m_at = 0;
    // Null while counting.
    TextDocument* m_document;
    // Children per container in opening order; while building, how many are placed so far.
    std::vector<std::size_t> m_counts;
    // Containers opened so far in this pass, which is also the next container's index.
    std::size_t m_opened = 0;
    // Totals gathered while counting; read reserves the document's lists from them.
    std::size_t m_elements_total = 0;
    std::size_t m_members_total = 0;
    std::size_t m_strings_total = 0;
    std::size_t m_chars_total = 0;
    std::string m_scratch;
};

TextPosition text_position(std::string_view text, std::size_t offset) {
    TextPosition position;
    const std::size_t end = offset < text.size() ? offset : text.size();
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            line_start = i + 1;
        }
    }
    for (std::size_t i = line_start; i < end; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++position.column;
    }
    return position;
}

std::string error_at(std::string_view text, std::size_t offset, std::string_view message) {
    const TextPosition position = text_position(text, offset);
    std::string out(message);
    out += " at line ";
    out += std::to_string(position.line);
    out += " column ";
    out += std::to_string(position.column);
    return out;
}

// The value must be an array of this document, because its index is read as a container index.
std::span<const TextValue> TextDocument::elements(const TextValue& value) const {
    const Span span = m_containers[value.index].children;
    return std::span<const TextValue>(m_elements).subspan(span.first, span.count);
}

// The value must be an object of this document, because its index is read as a container index.
std::span<const TextMember> TextDocument::members(const TextValue& value) const {
    const Span span = m_containers[value.index].children;
    return std::span<const TextMember>(m_members).subspan(span.first, span.count);
}

Result<TextDocument> read_json_text(std::string_view text) { return TextReader::read(text); }

} // namespace quorvel
