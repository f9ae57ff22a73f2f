// The platform layer's fixed texts, side by side.
#pragma once

#include <string_view>

namespace quorvel::platform::texts {

// Standard-error lines of a stop on an internal error (exit code 101).
inline constexpr std::string_view internal_error = "internal error: {}";
// Names the thread, then its message; stop_after_context_failure writes it and then context_failed
// on a line of its own.
inline constexpr std::string_view context_thread_error = "internal error in thread '{}': {}";
inline constexpr std::string_view context_failed = "the generated application context failed during its creation";
// One placeholder: the reason the thread could not be made.
inline constexpr std::string_view thread_creation_failed = "unable to create thread with 8MiB stack: {}";
inline constexpr std::string_view running_failed = "error while running the application: {}";
inline constexpr std::string_view no_display = "cannot open the display";
inline constexpr std::string_view bad_window_icon = "the window icon is not a 32 x 32 image with alpha";

// The command channel.
inline constexpr std::string_view origin_refused = "origin not allowed";
// The command channel's texts take no placeholders.
inline constexpr std::string_view method_refused = "only POST is accepted";
inline constexpr std::string_view no_answer = "the command ended without an answer";
inline constexpr std::string_view file_not_found = "not found";

// Host calls.
inline constexpr std::string_view invalid_dialog_option = "invalid dialog options: `{}` must be {}";
// Has no placeholder: it names the arguments as a whole rather than one option.
inline constexpr std::string_view dialog_arguments_not_object =
    "invalid dialog options: the arguments must be an object";
// The wanted_ texts fill the second placeholder of invalid_dialog_option, after an option's name;
// for an option named path, wanted_string gives "invalid dialog options: `path` must be a string".
inline constexpr std::string_view wanted_string = "a string";
inline constexpr std::string_view wanted_boolean = "a boolean";
inline constexpr std::string_view wanted_object = "an object";
inline constexpr std::string_view wanted_list = "a list";
inline constexpr std::string_view wanted_filters = "a list of {name, extensions}";
// These three texts take no placeholder, unlike the two limit texts after them.
inline constexpr std::string_view diagram_view_closed = "the diagram drawer closed";
inline constexpr std::string_view diagram_view_ended = "the diagram drawer stopped";
inline constexpr std::string_view diagram_not_answered = "the diagram drawer gave no answer";
// Each takes one number, the limit: seconds here, megabytes in the next text.
inline constexpr std::string_view diagram_took_too_long = "the diagram took more than {} seconds to draw";
inline constexpr std::string_view diagram_took_too_much_memory = "the diagram needed more than {} MB to draw";

// The window.
inline constexpr std::string_view web_context_failed = "the web context cannot be created";

} // namespace quorvel::platform::texts
