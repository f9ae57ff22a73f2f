/*
 * Parses a payload with the depth-limited text reader and copies its tree into a nlohmann::json
 * value, which is what the command table decodes arguments from. The reader's failure text passes
 * through unchanged.
 */
#include "lib/command_payload.hpp"

#include "lib/json_text_reader.hpp"

namespace quorvel {

namespace {

// The reader's tree holds at most max_json_depth levels, which bounds this recursion.
nlohmann::json to_json_value(const TextDocument& document, const TextValue& value) {
    switch (value.kind) {
    case TextValue::Kind::Null: return nullptr;
    case TextValue::Kind::Boolean: return value.boolean;
    case TextValue::Kind::Unsigned: return value.unsigned_number;
    case TextValue::Kind::Negative: return value.negative_number;
    case TextValue::Kind::Float: return value.float_number;
    case TextValue::Kind::String: return std::string(document.string(value));
    case TextValue::Kind::Array: {
        nlohmann::json array = nlohmann::json::array();
        for (const TextValue& element : document.elements(value))
            array.push_back(to_json_value(document, element));
        return array;
    }
    case TextValue::Kind::Object: {
        nlohmann::json object = nlohmann::json::object();
        // operator[] overwrites an earlier member with the same key, so {"a":1,"a":2} becomes an
        // object holding a = 2.
        for (const TextMember& member : document.members(value))
            object[std::string(document.key(member))] = to_json_value(document, member.value);
        return object;
    }
    }
    // Reached only if kind holds a value outside the enumerators; such a value becomes null.
    return nullptr;
}

} // namespace

Result<nlohmann::json> parse_payload(std::string_view text) {
    const TextDocument document = QUORVEL_TRY(read_json_text(text));
    return to_json_value(document, document.root());
}

} // namespace quorvel
