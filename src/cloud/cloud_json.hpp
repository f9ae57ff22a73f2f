// Reading the cloud's JSON answers: an object whose known members may each appear once.
#pragma once

#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string_view>

namespace quorvel::cloud {

// Parses the text as one JSON object; fails with the parser's message, "duplicate field `<key>`" when one of
// the known members appears twice, or "invalid type: <type>, expected a map" for a value of another type.
Result<nlohmann::json> parse_json_object(std::string_view text, std::initializer_list<std::string_view> known);

// The member as a text: none when absent (or null and nullable), an error when of another type.
enum class Nullable { No, Yes };
Result<std::optional<std::string>> string_member(const nlohmann::json& object, const std::string& key,
                                                 Nullable nullable);

} // namespace quorvel::cloud
