// The application context: what the window is created from, assembled once at start on a thread of its
// own with an 8 MiB stack while the main thread waits.
#pragma once

#include "base/result.hpp"
#include "lib/invocation.hpp"

#include <cstdint>
#include <span>

namespace quorvel::platform {

inline constexpr int window_icon_edge = 32;

struct AppContext {
    // The default window icon: 32 x 32 straight-alpha RGBA samples, rows top to bottom (4,096 bytes).
    Bytes window_icon;
};

// Builds the context from the compiled-in configuration and icon.
Result<AppContext> build_app_context();

// The icon the build compiled in (icons/32x32.png).
std::span<const std::uint8_t> window_icon_png();

// Runs build_app_context on the context thread. Every failure stops the process with exit code 101 after
// writing its message to standard error, so this returns only with a context.
AppContext build_app_context_on_its_thread();

} // namespace quorvel::platform
