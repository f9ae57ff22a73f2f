// Stops on an internal error: the message goes to standard error and the process ends with code 101.
#pragma once

#include <string_view>

namespace quorvel::platform {

inline constexpr int internal_error_exit_code = 101;

[[noreturn]] void stop_on_internal_error(std::string_view message);

// The context thread's failure: its own message naming the thread, then the line saying that the
// application context could not be created.
[[noreturn]] void stop_after_context_failure(std::string_view thread_name, std::string_view message);

} // namespace quorvel::platform
