// The dispatcher of the commands the web UI may call, and the parsing of their JSON payloads.
//
// The host parses a request's body with parse_payload, then hands the call to invoke_handler. When that
// returns false no command has the name and the invocation was dropped unanswered: the host answers
// failure_reply(command_not_found_text(name)) (both in command_table.hpp) through its own copy of the
// resolver.
#pragma once

#include "lib/command_table.hpp"
#include "lib/invocation.hpp"
#include "lib/result.hpp"

#include <span>
#include <string_view>

namespace quorvel {

// Parses a command's JSON payload text, refusing nesting deeper than the manifest reader's limit (so no
// command recurses without bound) and everything else the manifest reader refuses, with its texts and
// positions. Of repeated keys the last wins.
Result<nlohmann::json> parse_payload(std::string_view text);

// Answers a known command through invocation.resolve (sync commands before returning, task commands when
// their task ends) and returns true; returns false for any other name.
bool invoke_handler(Invocation invocation);


} // namespace quorvel
