/*
 * Runs read_json_text over tables of input texts and compares a one-line rendering of each result,
 * so one string checks kinds, numbers, member order, or the exact error with its line and column.
 * describe walks the parsed TextDocument recursively, reading strings, keys, elements and members
 * through the document, and show adds a value or error prefix. Further tests check the nesting
 * limit, the byte offsets stored for values, keys and closing brackets, how error_at counts lines
 * and columns, and a list of a million elements.
 */
#include "lib/json_text_reader.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A compact description of a parsed value, enough to tell kinds, numbers, texts and member order apart.
std::string describe(const TextDocument& document, const TextValue& value) {
    // Each kind gets a marker: u for unsigned, i for negative, f for floating point, and quotes
    // for strings. Every container item is followed by a semicolon, so "[]" and a one-item list
    // read differently.
    switch (value.kind) {
    case TextValue::Kind::Null: return "null";
    case TextValue::Kind::Boolean: return value.boolean ? "true" : "false";
    case TextValue::Kind::Unsigned: return "u" + std::to_string(value.unsigned_number);
    case TextValue::Kind::Negative: return "i" + std::to_string(value.negative_number);
    // std::to_string prints six decimals, which is why expected floats read like f1.500000.
    case TextValue::Kind::Float: return "f" + std::to_string(value.float_number);
    // String text is read through the document rather than from the value itself.
    case TextValue::Kind::String: return "'" + std::string(document.string(value)) + "'";
    case TextValue::Kind::Array: {
        std::string out = "[";
        for (const TextValue& element : document.elements(value))
            out += describe(document, element) + ";";
        return out + "]";
    }
    case TextValue::Kind::Object: {
        std::string out = "{";
        for (const TextMember& member : document.members(value))
            out += std::string(document.key(member)) + "=" + describe(document, member.value) + ";";
        return out + "}";
    }
    }
    // Reached only if kind holds none of the listed enumerators.
    return "?";
}

std::string show(const Result<TextDocument>& result) {
    return result ? "value: " + describe(*result, result->root()) : "error: " + result.error();
}

struct Case {
    const char* description;
    std::string input;
    std::string expected;
};

TEST(JsonTextReader, ReadsValues) {
    // "-0" reads as unsigned zero. 18446744073709551615 and -9223372036854775808 are the 64-bit
    // extremes and stay integers, while one beyond either becomes floating point. The negative one
    // prints as ...808 because the double cannot hold ...809.
    const Case cases[] = {
        {"literals", R"([true,false,null])", "value: [true;false;null;]"},
        {"whitespace around and inside", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n ", "value: {a=[u1;u2;];}"},
        {"members keep text order and duplicates", R"({"b":1,"a":2,"b":3})", "value: {b=u1;a=u2;b=u3;}"},
        {"integers", R"([0,-0,18446744073709551615,-9223372036854775808])",
         "value: [u0;u0;u18446744073709551615;i-9223372036854775808;]"},
        {"integers beyond 64 bits are floating point", R"([18446744073709551616,-9223372036854775809])",
         "value: [f18446744073709551616.000000;f-9223372036854775808.000000;]"},
        {"fractions and exponents are floating point", R"([1.5,-2.25e1,1E2,5e-1,0.0])",
         "value: [f1.500000;f-22.500000;f100.000000;f0.500000;f0.000000;]"},
        {"tiny numbers underflow to zero", "1e-400", "value: f0.000000"},
        {"escapes", R"("\"\\\/\b\f\n\r\t\u0041\u00e4\u20AC")", "value: '\"\\/\b\f\n\r\tAä€'"},
        {"surrogate pair", R"("\ud83c\udf3f")", "value: '\xF0\x9F\x8C\xBF'"},
        {"escaped zero character", R"("a\u0000b")", std::string("value: 'a\0b'", 12)},
        {"raw UTF-8", "\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8C\xBF\"", "value: '\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8C\xBF'"},
        {"empty containers", R"({"a":{},"b":[]})", "value: {a={};b=[];}"},
        {"DEL is not a control character", "\"\x7f\"", "value: '\x7f'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(read_json_text(c.input)), c.expected) << c.description;
}

TEST(JsonTextReader, RefusesMalformedTextWithPositions) {
    const Case cases[] = {
        {"empty text", "", "error: EOF while parsing a value at line 1 column 1"},
        {"only whitespace", "  \n ", "error: EOF while parsing a value at line 2 column 2"},
        {"byte-order mark", "\xEF\xBB\xBF{}", "error: expected value at line 1 column 1"},
        {"unknown character", "@", "error: expected value at line 1 column 1"},
        {"misspelt literal", "[nul]", "error: expected ident at line 1 column 5"},
        {"capitalised literal", "True", "error: expected value at line 1 column 1"},
        {"literal cut short", "tru", "error: EOF while parsing a value at line 1 column 4"},
        {"unclosed string", "\"abc", "error: EOF while parsing a string at line 1 column 5"},
        {"backslash at the end", "\"abc\\", "error: EOF while parsing a string at line 1 column 6"},
        {"unclosed list", "[1,2", "error: EOF while parsing a list at line 1 column 5"},
        {"open bracket only", "[", "error: EOF while parsing a list at line 1 column 2"},
        {"list ends after a comma", "[1,", "error: EOF while parsing a value at line 1 column 4"},
        {"unclosed object", "{\"a\":1", "error: EOF while parsing an object at line 1 column 7"},
        {"open brace only", "{", "error: EOF while parsing an object at line 1 column 2"},
        {"object ends after a key", "{\"a\"", "error: EOF while parsing an object at line 1 column 5"},
        {"object ends after a colon", "{\"a\":", "error: EOF while parsing a value at line 1 column 6"},
        {"object ends after a comma", "{\"a\":1,", "error: EOF while parsing an object at line 1 column 8"},
        {"missing colon", "{\"a\" 1}", "error: expected `:` at line 1 column 6"},
        {"missing comma in a list", "[1 2]", "error: expected `,` or `]` at line 1 column 4"},
        {"missing comma in an object", "{\"a\":1 \"b\":2}", "error: expected `,` or `}` at line 1 column 8"},
        {"unquoted key", "{a:1}", "error: key must be a string at line 1 column 2"},
        {"number as key", "{\"a\":1,2:3}", "error: key must be a string at line 1 column 8"},
        {"trailing comma in a list", "[1,\n ]", "error: trailing comma at line 2 column 2"},
        {"trailing comma in an object", "{\"a\":1,}", "error: trailing comma at line 1 column 8"},
        {"comma without an element", "[,1]", "error: expected value at line 1 column 2"},
        {"trailing characters", "{} {}", "error: trailing characters at line 1 column 4"},
        {"trailing comma after the value", "1,", "error: trailing characters at line 1 column 2"},
        {"unknown escape", R"("\x")", "error: invalid escape at line 1 column 3"},
        {"short hex escape", R"("\u12g4")", "error: invalid escape at line 1 column 6"},
        {"hex escape cut short", R"("\u12)", "error: EOF while parsing a string at line 1 column 6"},
        {"lone leading surrogate", R"("\ud83c")", "error: lone leading surrogate in hex escape at line 1 column 2"},
        {"leading surrogate before another escape", R"("\ud83c\n")",
         "error: lone leading surrogate in hex escape at line 1 column 2"},
        {"leading surrogate before a non-surrogate", R"("\ud83c\u0041")",
         "error: lone leading surrogate in hex escape at line 1 column 2"},
        {"lone trailing surrogate", R"("\udf3f")", "error: invalid unicode code point at line 1 column 2"},
        {"raw control character", "\"a\tb\"",
         "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"raw line break in a string", "[\"a\nb\"]",
         "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
        {"invalid UTF-8 byte", "\"a\xFF\"", "error: invalid unicode code point at line 1 column 3"},
        {"overlong UTF-8", "\"\xC0\xAF\"", "error: invalid unicode code point at line 1 column 2"},
        {"UTF-8 surrogate", "\"\xED\xA0\x80\"", "error: invalid unicode code point at line 1 column 2"},
        {"truncated UTF-8 at the end", "\"\xE2\x82", "error: invalid unicode code point at line 1 column 2"},
        {"code point above U+10FFFF", "\"\xF4\x90\x80\x80\"", "error: invalid unicode code point at line 1 column 2"},
        {"leading zero", "01", "error: invalid number at line 1 column 2"},
        {"negative leading zero", "-01", "error: invalid number at line 1 column 3"},
        {"minus alone", "-", "error: EOF while parsing a value at line 1 column 2"},
        {"minus before a letter", "-a", "error: invalid number at line 1 column 2"},
        {"point without digits", "[1.]", "error: invalid number at line 1 column 4"},
        {"exponent without digits", "1e+", "error: EOF while parsing a value at line 1 column 4"},
        {"leading plus", "+1", "error: expected value at line 1 column 1"},
        {"leading point", ".5", "error: expected value at line 1 column 1"},
        {"number out of range", "[1, -1e400]", "error: number out of range at line 1 column 5"},
        {"huge integer out of range", "1" + std::string(400, '0'), "error: number out of range at line 1 column 1"},
        {"columns count characters", "[\"äöü\" x]", "error: expected `,` or `]` at line 1 column 8"},
        {"lines end at line feeds only", "[1,\r\n\r\n  x]", "error: expected value at line 3 column 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(read_json_text(c.input)), c.expected) << c.description;
}

// The limit counts open containers. 127 nested lists read, and the 128th bracket fails at column
// 128. Each object level "{\"a\":" takes five characters, so the 128th brace starts at offset 127
// * 5 = 635, column 636. The 100000 unclosed brackets fail on the limit before reaching the end.
TEST(JsonTextReader, LimitsNestingTo127Levels) {
    const Case cases[] = {
        {"127 lists", std::string(127, '[') + std::string(127, ']'), ""},
        {"128 lists", std::string(128, '[') + std::string(128, ']'),
         "error: recursion limit exceeded at line 1 column 128"},
        {"128 objects",
         [] {
             std::string text;
             for (int i = 0; i < 128; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(128, '}');
         }(),
         "error: recursion limit exceeded at line 1 column 636"},
        {"deep unclosed text fails at the limit first", std::string(100000, '['),
         "error: recursion limit exceeded at line 1 column 128"},
    };
    for (const Case& c : cases) {
        const Result<TextDocument> got = read_json_text(c.input);
        // An empty expectation means the text must read without error.
        if (c.expected.empty())
            EXPECT_TRUE(got.has_value()) << c.description << ": " << show(got);
        else
            EXPECT_EQ(show(got), c.expected) << c.description;
    }
}

TEST(JsonTextReader, RecordsOffsetsOfValuesKeysAndClosingBrackets) {
    // Here the opening brace is at offset 0, the quote opening key k at 4, the list at 9, the
    // string "s" at 13, the list's ']' at 16, and the final '}' at 18, one less than the size 19.
    const std::string text = "{\n  \"k\": [1, \"s\"]\n}";
    const Result<TextDocument> document = read_json_text(text);
    ASSERT_TRUE(document.has_value()) << show(document);
    const TextValue& value = document->root();
    EXPECT_EQ(value.offset, 0u);
    EXPECT_EQ(document->end_offset(value), text.size() - 1);
    ASSERT_EQ(document->members(value).size(), 1u);
    EXPECT_EQ(document->members(value)[0].key_offset, 4u);
    const TextValue& list = document->members(value)[0].value;
    EXPECT_EQ(list.offset, 9u);
    EXPECT_EQ(document->end_offset(list), 16u);
    ASSERT_EQ(document->elements(list).size(), 2u);
    EXPECT_EQ(document->elements(list)[1].offset, 13u);

    EXPECT_EQ(error_at(text, 13, "bad"), "bad at line 2 column 12");
    EXPECT_EQ(error_at(text, text.size(), "end"), "end at line 3 column 2");
    EXPECT_EQ(error_at("ä\nöx", 5, "x"), "x at line 2 column 2");
}

// A long flat list and a deep one read back whole, every element in its place.
TEST(JsonTextReader, ReadsLargeLists) {
    // A million zeros joined by commas put element i at offset 2 * i + 1: one bracket plus i
    // zero-comma pairs before it.
    const std::size_t count = 1'000'000;
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "0" : ",0";
    text += "]";
    const Result<TextDocument> flat = read_json_text(text);
    ASSERT_TRUE(flat.has_value()) << flat.error();
    const std::span<const TextValue> elements = flat->elements(flat->root());
    ASSERT_EQ(elements.size(), count);
    EXPECT_EQ(flat->end_offset(flat->root()), text.size() - 1);
    // ASSERT inside the loop stops at the first wrong element instead of reporting up to a million
    // failures.
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(elements[i].kind, TextValue::Kind::Unsigned) << i;
        ASSERT_EQ(elements[i].unsigned_number, 0u) << i;
        ASSERT_EQ(elements[i].offset, 2 * i + 1) << i;
    }

    // A mixed list of an object, nested lists and a number checks that elements after a nested
    // container keep their places and that escapes inside nested strings are decoded.
    const std::string nested = "[{\"a\":[1,2],\"b\":\"x\\u00e4\"},[[]],3]";
    EXPECT_EQ(show(read_json_text(nested)), "value: [{a=[u1;u2;];b='x\u00e4';};[[];];u3;]");
}

} // namespace
} // namespace quorvel
