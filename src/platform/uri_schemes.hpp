// The web context's two custom schemes: "quorvel" serves the packaged web UI at the application origin,
// and "ipc" carries the page's calls to the host.
#pragma once

#include "lib/invocation.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::platform {

// The one origin whose pages may call the host; local storage belongs to it, so it never changes.
inline constexpr std::string_view app_scheme = "quorvel";
inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view app_origin = "quorvel://localhost";
inline constexpr std::string_view app_start_url = "quorvel://localhost/";

// Serves a host call ("host/..."): answers through the resolver and returns true, or returns false for a
// name it does not know.
using HostCallHandler = std::function<bool(const std::string& name, const nlohmann::json& payload, Resolver resolve)>;

// Registers both schemes on `context`, secure and CORS-enabled. The handler must outlive the context.
void register_uri_schemes(WebKitWebContext* context, const HostCallHandler& host_calls);

// Registers the application scheme alone, secure and CORS-enabled: a context of pages that call nothing.
void register_app_scheme(WebKitWebContext* context);

// The name a call's URL path carries: percent-decoded, without the leading "/".
std::string command_name(std::string_view url_path);

} // namespace quorvel::platform
