// Waiting for the browser to come back: the listener serves every connection until the one that carries
// the sign-in's state, and answers each with a page of its own.
#pragma once

#include "base/result.hpp"
#include "cloud/loopback_listener.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace quorvel::cloud {

// The pages the listener sends back to the browser.
inline constexpr std::string_view sign_in_success_page =
    "<html><body style=\"font-family:sans-serif;padding:2rem\"><h3>Anmeldung erfolgreich</h3><p>Dieses Fenster "
    "kann geschlossen werden &mdash; zur&uuml;ck zu Quorvel Docs.</p></body></html>";
inline constexpr std::string_view sign_in_failure_page =
    "<html><body style=\"font-family:sans-serif;padding:2rem\"><h3>Anmeldung fehlgeschlagen</h3><p>Bitte in der "
    "App erneut versuchen.</p></body></html>";

// Serves every connection until one sends a request with the expected state, or the time is up, then
// closes the listener. Requests without that state get the failure page and are otherwise ignored, so a
// silent or stray connection cannot end the sign-in. Returns the authorization code when the request
// with the state carries one.
Result<std::string> wait_for_redirect(LoopbackListener listener, const std::string& expected_state,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(300));

} // namespace quorvel::cloud
