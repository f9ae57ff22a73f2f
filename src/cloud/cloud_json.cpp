/*
 * Parses the cloud's JSON answers with a parser callback that watches top-level keys. A repeated
 * known member is rejected even though the parsed object keeps only one value. String members are
 * then read, with null treated as absent only when the caller allows it.
 */
#include "cloud/cloud_json.hpp"

#include "base/text.hpp"
#include "lib/records.hpp"

#include <set>
#include <string>

namespace quorvel::cloud {

namespace {
constexpr std::string_view a_map = "a map";
} // namespace

Result<nlohmann::json> parse_json_object(std::string_view text, std::initializer_list<std::string_view> known) {
    std::set<std::string, std::less<>> seen;
    std::string duplicate;
    auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // Depth 1 means keys of the outer object. Only the first duplicate is recorded, and keys
        // not in `known` may repeat freely.
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && duplicate.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            for (const auto name : known)
                if (key == name && !seen.insert(key).second)
                    duplicate = key;
        }
        return true;
    };
    try {
        auto value = nlohmann::json::parse(text.begin(), text.end(), watch);
        if (!duplicate.empty())
            return fail(duplicate_field_text(duplicate));
        if (!value.is_object())
            return fail(invalid_type_text(value.type_name(), a_map));
        return value;
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors arrive as the parser's exception, and its message becomes the failure text
        // unchanged.
        return fail(error.what());
    }
}

Result<std::optional<std::string>> string_member(const nlohmann::json& object, const std::string& key,
                                                 Nullable nullable) {
    const auto found = object.find(key);
    // With Nullable::No a null value is not treated as absent; it falls through to the type error
    // below.
    if (found == object.end() || (nullable == Nullable::Yes && found->is_null()))
        return std::optional<std::string>{};
    if (!found->is_string())
        return fail(fill("invalid type: {}, expected a string for field `{}`", {found->type_name(), key}));
    return std::optional<std::string>{found->get<std::string>()};
}

} // namespace quorvel::cloud
