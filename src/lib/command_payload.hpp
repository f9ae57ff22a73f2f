// The parsing of a command's JSON payload, before the host hands the call to the command table.
#pragma once

#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace quorvel {

// Parses a command's JSON payload text, refusing nesting deeper than the manifest reader's limit (so no
// command recurses without bound) and everything else the manifest reader refuses, with its texts and
// positions. Of repeated keys the last wins.
Result<nlohmann::json> parse_payload(std::string_view text);

} // namespace quorvel
