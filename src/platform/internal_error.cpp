/*
 * Ends the process on an internal error: each report line goes to standard error followed by a
 * newline, stderr is flushed, and std::_Exit ends the process with code 101 without running
 * destructors or atexit handlers.
 */
#include "platform/internal_error.hpp"

#include "base/text.hpp"
#include "platform/platform_texts.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorvel::platform {

namespace {

void write_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

void stop_on_internal_error(std::string_view message) {
    write_line(fill(texts::internal_error, {message}));
    // Flushed by hand, because std::_Exit does not flush stdio streams.
    std::fflush(stderr);
    std::_Exit(internal_error_exit_code);
}

void stop_after_context_failure(std::string_view thread_name, std::string_view message) {
    write_line(fill(texts::context_thread_error, {thread_name, message}));
    write_line(texts::context_failed);
    std::fflush(stderr);
    std::_Exit(internal_error_exit_code);
}

} // namespace quorvel::platform
