// What the program is, fixed when it is built: names and version, identifier, the one window, the
// content security policy of its page and the development server's address. Nothing here is read at
// run time; the host builds the application context from these constants.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::app_config {

inline constexpr std::string_view product_name = "Quorvel Docs";
inline constexpr std::string_view version = "0.14.2";
// Names the per-user folders and the single-instance channel; changing it orphans the stored data.
inline constexpr std::string_view identifier = "com.quorvel.lorvane2";
inline constexpr std::string_view package_name = "quorvel-docs";
inline constexpr std::string_view description = "Quorvel Docs \u2014 local-first documentation desktop app";
inline constexpr std::array<std::string_view, 1> authors = {"you"};

struct WindowConfig {
    std::string_view label;
    // A path inside the packaged web UI, not an external address.
    std::string_view page;
    std::string_view title;
    // Logical pixels; the saved window state replaces the initial size when there is one.
    int width;
    int height;
    int min_width;
    int min_height;
};

inline constexpr WindowConfig main_window = {
    .label = "main",
    .page = "index.html",
    .title = product_name,
    .width = 1150,
    .height = 760,
    .min_width = 720,
    .min_height = 480,
};

// The page's content security policy, directive by directive and in this order. The host appends the
// packaged scripts' digests to the scripts directive when it serves a page; the styles directive must
// stay free of digests and nonces, which would switch its 'unsafe-inline' off.
inline constexpr std::array<std::string_view, 8> content_security_policy_directives = {
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob:",
    "font-src 'self' data:",
    "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1420",
    "object-src 'none'",
    "base-uri 'none'",
};

// The directives above joined by "; ", with `script_sources` (the digests of the scripts a page may
// run) appended to the scripts directive.
std::string content_security_policy(std::span<const std::string_view> script_sources = {});

// A development build loads the page from the development server here instead of the packaged files.
inline constexpr std::string_view development_url = "http://localhost:1420/";

} // namespace quorvel::app_config
