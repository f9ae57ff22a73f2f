// The dispatcher of the 23 commands the web UI may call.
#pragma once

#include "lib/invocation.hpp"
#include "lib/result.hpp"

#include <string_view>

namespace quorvel {

// Parses a command's JSON payload text, refusing nesting deeper than the manifest reader's limit.
Result<nlohmann::json> parse_payload(std::string_view text);

// Answers a known command through invocation.resolve (sync commands before returning, task commands when
// their task ends) and returns true; returns false for any other name, leaving the answer to the caller:
// "Command <name> not found".
bool invoke_handler(Invocation invocation);

} // namespace quorvel
