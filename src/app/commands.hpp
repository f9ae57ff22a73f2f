// The commands the web UI may call: the table of the workspace and cloud commands, over the table
// machinery of the core (lib/command_table.hpp).
//
// The host parses a request's body with parse_payload (lib/command_payload.hpp), then hands the call to
// invoke_handler. When that returns false no command has the name and the invocation was dropped
// unanswered: the host answers failure_reply(command_not_found_text(name)) (both in command_table.hpp)
// through its own copy of the resolver.
#pragma once

#include "lib/invocation.hpp"

namespace quorvel {

// Answers a known command through invocation.resolve (sync commands before returning, task commands when
// their task ends) and returns true; returns false for any other name.
bool invoke_handler(Invocation invocation);

} // namespace quorvel
